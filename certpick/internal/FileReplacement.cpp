/*
 * Add stages each file in a temporary file. Commit then copies the files into place through ops_,
 * backing up each existing destination first, and RollBack undoes the items already touched,
 * newest first.
 */
#include "internal/FileReplacement.h"

#include "CByteBlob.h"
#include "DiskFileOps.h"
#include "FileBlob.h"
#include "WinPath.h"

namespace certpick {

FileReplacement::~FileReplacement() {
  for (const Item& item : items_) {
    // The caller's copy may have moved them already.
    winpath::RemoveFile(item.temp);
    if (!item.backup.empty()) winpath::RemoveFile(item.backup);
  }
}

bool FileReplacement::Add(const CByteBlob& bytes, const std::string& destination) {
  Item item;
  item.temp = MakeTempFileName();
  item.destination = destination;
  if (item.temp.empty()) return false;
  // The item is kept even when the write fails, so the destructor still removes its temporary
  // file.
  items_.push_back(item);
  return WriteFileBlob(item.temp.c_str(), &bytes) == 0;
}

bool FileReplacement::Commit() {
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (winpath::GetAttributes(item.destination).exists) {
      item.backup = MakeTempFileName();
      if (item.backup.empty() || !ops_->CopyFileOp(item.destination.c_str(), item.backup.c_str())) {
        // Only the items before i were touched; this item's destination has not been written yet.
        RollBack(i);
        return false;
      }
    }
    if (!ops_->CopyFileOp(item.temp.c_str(), item.destination.c_str())) {
      // The failed copy may have left part of itself.
      RollBack(i + 1);
      return false;
    }
  }
  return true;
}

void FileReplacement::RollBack(size_t touched) {
  // Counts down from touched - 1 to 0. Each destination gets its backup back, or is deleted when
  // there was nothing there before.
  for (size_t i = touched; i-- > 0;) {
    const Item& item = items_[i];
    if (!item.backup.empty()) ops_->CopyFileOp(item.backup.c_str(), item.destination.c_str());
    else ops_->DeleteFileOp(item.destination.c_str());
  }
}

}  // namespace certpick
