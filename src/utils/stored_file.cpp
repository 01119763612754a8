#include "utils/stored_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "fd_util.h"
#include "utils/mmi_log.h"

namespace {

std::atomic<replace_fault> g_fault{nullptr};
std::atomic<const label_calls*> g_labelCalls{nullptr};

constexpr char kNewSuffix[] = ".new.XXXXXX";
constexpr const char* kLabelName = "security.selinux";
constexpr size_t kMaxLabel = 4096;
// No replacement takes this long: a new file older than this was left by a
// writer that was killed.
constexpr time_t kLeftoverAge = 60;

const label_calls kSystemLabelCalls = {getxattr, fsetxattr};

const label_calls& labelCalls() {
  const label_calls* calls = g_labelCalls.load();
  return calls != nullptr ? *calls : kSystemLabelCalls;
}

const char* stepName(replace_step step) {
  switch (step) {
    case replace_step::kCreate: return "create";
    case replace_step::kWrite: return "write";
    case replace_step::kSync: return "sync";
    case replace_step::kRename: return "rename";
    case replace_step::kSyncFolder: return "sync folder";
  }
  return "?";
}

// False, with the reason logged, so that each step reads `if (!ok) return`.
bool failed(const std::string& path, replace_step step, int err) {
  MMI_LOG_AS(5, "replace_file", "replace %s failed at %s: %s", path.c_str(), stepName(step),
             strerror(err));
  return false;
}

// True when the test seam fails `step` (errno is then EIO).
bool faultAt(replace_step step, const std::string& path) {
  const replace_fault fault = g_fault.load();
  if (fault == nullptr || fault(step, path.c_str())) return false;
  errno = EIO;
  return true;
}

// The file a replacement writes: the target of a symbolic link, the path
// itself otherwise (also when nothing is there yet).
bool fileOf(const std::string& path, std::string* file) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    *file = path;
    return true;
  }
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  if (real == nullptr) return false;
  *file = real.get();
  return true;
}

std::string folderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// The old file's security label onto the new one: a policy may give the file
// a label of its own, which the new file would not get from its folder. An
// old file without one, or a file system without labels, leaves nothing to
// copy; a new file that has the label already is not relabelled.
bool takeLabel(int fd, const std::string& fresh, const std::string& file) {
  const label_calls& calls = labelCalls();
  std::vector<char> label(kMaxLabel);
  const ssize_t size = calls.get(file.c_str(), kLabelName, label.data(), label.size());
  if (size < 0) return errno == ENODATA || errno == ENOTSUP;
  label.resize(static_cast<size_t>(size));
  std::vector<char> given(kMaxLabel);
  const ssize_t givenSize = calls.get(fresh.c_str(), kLabelName, given.data(), given.size());
  given.resize(givenSize > 0 ? static_cast<size_t>(givenSize) : 0);
  if (given == label) return true;
  return calls.set(fd, kLabelName, label.data(), label.size(), 0) == 0;
}

// The new file takes the old one's owner, mode and label, so that whoever
// read the old file can read the new one; a first file gets `mode`.
bool takeAttributes(int fd, const std::string& fresh, const std::string& file,
                    const struct stat* old, mode_t mode) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if (old != nullptr && (now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
      fchown(fd, old->st_uid, old->st_gid) != 0) {
    return false;
  }
  if (old != nullptr && !takeLabel(fd, fresh, file)) return false;
  return fchmod(fd, old != nullptr ? (old->st_mode & 07777) : mode) == 0;
}

// A name writeNew makes for the file `base`: mkostemp puts six characters in
// place of the suffix's X's.
bool isNewFileOf(std::string_view name, const std::string& base) {
  const std::string stem = base + std::string(kNewSuffix, sizeof(kNewSuffix) - 1 - 6);
  return name.size() == stem.size() + 6 && name.substr(0, stem.size()) == stem;
}

// Removes the new files of `file` that writers killed inside a replacement
// left beside it; a live writer's is younger than kLeftoverAge. Without this
// a small partition fills after enough kills.
void removeLeftovers(const std::string& file) {
  const std::string folder = folderOf(file);
  const size_t slash = file.rfind('/');
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int fd = dirfd(dir);
  const time_t now = time(nullptr);
  while (const struct dirent* e = readdir(dir)) {
    if (!isNewFileOf(e->d_name, base)) continue;
    struct stat st;
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtime > now - kLeftoverAge) continue;
    if (unlinkat(fd, e->d_name, 0) == 0) {
      MMI_LOG_AS(4, "replace_file", "removed %s/%s, left by a killed writer", folder.c_str(),
                 e->d_name);
    }
  }
  closedir(dir);
}

bool fsyncFolder(const std::string& folder) {
  unique_fd dir(open_cloexec(folder.c_str(), O_RDONLY | O_DIRECTORY));
  return dir.ok() && fsync(dir.get()) == 0;
}

// Everything up to the rename; the new file is removed when a step fails.
bool writeNew(const std::string& path, const std::string& file, const std::string& data,
              const struct stat* old, mode_t mode) {
  std::vector<char> name(file.begin(), file.end());
  name.insert(name.end(), kNewSuffix, kNewSuffix + sizeof(kNewSuffix));
  if (faultAt(replace_step::kCreate, path)) return failed(path, replace_step::kCreate, errno);
  unique_fd fd(mkostemp(name.data(), O_CLOEXEC));
  if (!fd.ok()) return failed(path, replace_step::kCreate, errno);
  const std::string fresh(name.data());

  replace_step step = replace_step::kCreate;
  bool ok = takeAttributes(fd.get(), fresh, file, old, mode);
  if (ok) {
    step = replace_step::kWrite;
    ok = !faultAt(step, path) && write_fully(fd.get(), data.data(), data.size());
  }
  if (ok) {
    step = replace_step::kSync;
    ok = !faultAt(step, path) && fsync(fd.get()) == 0 && fd.reset() == 0;
  }
  if (ok) {
    step = replace_step::kRename;
    ok = !faultAt(step, path) && rename(fresh.c_str(), file.c_str()) == 0;
  }
  if (ok) return true;
  const int err = errno;
  unlink(fresh.c_str());
  return failed(path, step, err);
}

}  // namespace

void set_replace_fault(replace_fault fault) { g_fault.store(fault); }
void set_label_calls(const label_calls* calls) { g_labelCalls.store(calls); }

int replace_file(const std::string& path, const std::string& data, mode_t mode) {
  std::string file;
  if (!fileOf(path, &file)) {
    failed(path, replace_step::kCreate, errno);
    return -1;
  }
  struct stat old;
  const bool hadOld = stat(file.c_str(), &old) == 0;
  // A node or a folder at a file's place is not ours to replace.
  if (hadOld && !S_ISREG(old.st_mode)) {
    failed(path, replace_step::kCreate, EINVAL);
    return -1;
  }
  removeLeftovers(file);
  if (!writeNew(path, file, data, hadOld ? &old : nullptr, mode)) return -1;
  // The rename is done: a failed sync means the new value may not survive
  // a power loss, which the caller hears about.
  if (faultAt(replace_step::kSyncFolder, path) || !fsyncFolder(folderOf(file))) {
    failed(path, replace_step::kSyncFolder, errno);
    return -1;
  }
  return data.size() > INT_MAX ? INT_MAX : static_cast<int>(data.size());
}

bool replace_with_copy(const std::string& src, const std::string& dst, mode_t mode) {
  unique_fd in(open_cloexec(src.c_str(), O_RDONLY));
  struct stat st;
  if (!in.ok() || fstat(in.get(), &st) != 0) {
    MMI_LOG_AS(5, "replace_with_copy", "copy of %s failed: %s", src.c_str(), strerror(errno));
    return false;
  }
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxStoredFile) {
    MMI_LOG_AS(5, "replace_with_copy", "copy of %s failed: %s", src.c_str(), strerror(EFBIG));
    return false;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  const ssize_t n = read_fully(in.get(), bytes.data(), bytes.size());
  if (n < 0 && !bytes.empty()) {
    MMI_LOG_AS(5, "replace_with_copy", "copy of %s failed: %s", src.c_str(), strerror(errno));
    return false;
  }
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return replace_file(dst, bytes, mode) >= 0;
}
