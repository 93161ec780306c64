// Whole-file reading, writing, appending and copying over ByteString. Every
// operation reports by its return code alone (0 = success).
#pragma once

#include "ByteString.h"

class UFile {
 public:
  virtual ~UFile() = default;

  // True when the path opens for reading as a file.
  static bool exists(const char* path);

  // 1 empty path, 2 open failed, 3 size query failed, 4 no memory (or larger
  // than a ByteString holds), 5 read failed, 6 fewer bytes than the size.
  // An empty file leaves `out` null.
  static int readFile(const char* path, ByteString& out);

  // Creates or truncates the file. When it cannot be created, creates the
  // missing directories and tries once more. 1 empty path, 4 the path has no
  // directory part to create, 5 the second attempt failed, 6 write failed.
  static int writeFile(const char* path, const ByteString& data);
  static int writeFile(const char* path, const char* text);
  static int writeFile(const char* path, const void* bytes, int length);

  // Adds data to a file with the separator between the old contents and the
  // new data: position 0 appends separator + data at the end, position 1
  // puts data + separator in front. Without a separator any position other
  // than 0 puts the data in front.
  // 1 empty path (or, for the text forms, null or empty data text); 2 bad
  // position; 3 neither data nor separator; 4 creating a new file failed;
  // 5 open, 6 seek, 7 write failed, 8 short write; 9 reading the old
  // contents failed; 10 rewriting failed (the old file is then untouched).
  static int appendFile(const char* path, const ByteString& data, const ByteString& separator,
                        int position);
  static int appendFile(const char* path, const char* data, const ByteString& separator,
                        int position);
  static int appendFile(const char* path, const ByteString& data, const char* separator,
                        int position);
  static int appendFile(const char* path, const char* data, const char* separator, int position);

  // 1 reading the source failed, 2 writing the target failed.
  static int copyFile(const char* source, const char* target);
};
