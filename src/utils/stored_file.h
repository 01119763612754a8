#pragma once
// Factory files and records, replaced whole: the data goes to a new file in
// the same folder, which is synced and renamed over the old one, and the
// folder is synced. A kill or a failure at any step before the rename
// leaves the old file as it was. Kernel nodes are written in place
// (write_file); the caller knows which of the two it writes.
#include <sys/types.h>

#include <string>

// Replaces `path` with `data`. An existing file keeps its mode and owner, a
// new one gets `mode` whatever the process's file-creation mask; a
// symbolic link keeps pointing at the file it names, which is replaced. The
// data length (0 for empty data) once the new file is in place and synced;
// -1 on any failure, logged with the step and the reason.
int replace_file(const std::string& path, const std::string& data, mode_t mode = 0664);

// Replaces `dst` whole with a copy of the bytes of `src` (at most
// kMaxStoredFile), as replace_file does; a new `dst` gets `mode`. True once
// the copy is in place.
constexpr size_t kMaxStoredFile = 16 * 1024 * 1024;
bool replace_with_copy(const std::string& src, const std::string& dst, mode_t mode);

// The steps of a replacement, in order.
enum class replace_step { kCreate, kWrite, kSync, kRename, kSyncFolder };
// Test seam: called before each step with the path being replaced; false
// fails that step as an I/O error would. None is set in the product.
using replace_fault = bool (*)(replace_step step, const char* path);
void set_replace_fault(replace_fault fault);

// Test seam: stand-ins for the label reads of the old file (getxattr) and
// the label writes of the new one (fsetxattr), which the host's file systems
// do not keep; nullptr gives back the system calls. None is set in the
// product.
struct label_calls {
  ssize_t (*get)(const char* path, const char* name, void* value, size_t size);
  int (*set)(int fd, const char* name, const void* value, size_t size, int flags);
};
void set_label_calls(const label_calls* calls);
