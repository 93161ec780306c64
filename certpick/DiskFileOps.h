// The file operations the disk stores' modifying operations use instead of
// touching files themselves. Each returns 1 on success and 0 on failure;
// paths are Windows paths (code page 949).
#pragma once

struct DiskFileOps {
  // Puts the source file at the destination, replacing it.
  int (*CopyFileOp)(const char* source, const char* destination);
  int (*DeleteFileOp)(const char* path);
  // withParents 1: creates missing parent folders too.
  int (*CreateFolderOp)(const char* path, int withParents);
  // withContents 1: removes the folder's files and folders too.
  int (*DeleteFolderOp)(const char* path, int withContents);
};

namespace certpick {

// The operations over the machine's files: copies land whole or not at all
// (written beside the destination, then renamed over it) and keep the
// source's permissions; a folder is never removed at a drive's root.
const DiskFileOps* HostDiskFileOps();

}  // namespace certpick
