// Puts files in place through the caller's file operations so that a
// failure part-way leaves the destinations as they were: each file that is
// about to be replaced is first copied aside, and put back when a later
// copy fails; a destination that did not exist is removed again. The
// temporary files are ours (0600) and are removed when the object goes.
#pragma once

#include <string>
#include <vector>

struct CByteBlob;
struct DiskFileOps;

namespace certpick {

class FileReplacement {
 public:
  explicit FileReplacement(const DiskFileOps* ops) : ops_(ops) {}
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writes the bytes to a fresh temporary file bound for `destination`:
  // false when it cannot be written.
  bool Add(const CByteBlob& bytes, const std::string& destination);
  // Copies the files into place in the order they were added. On the first
  // failure every destination already touched is put back: false.
  bool Commit();

 private:
  struct Item {
    std::string temp;
    std::string destination;
    std::string backup;   // a copy of what the destination held, or empty
  };
  void RollBack(size_t touched);

  const DiskFileOps* ops_;
  std::vector<Item> items_;
};

}  // namespace certpick
