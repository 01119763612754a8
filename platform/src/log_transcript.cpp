#include "log_transcript.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

std::string numbered(const std::string& path, int n) {
  return n == 0 ? path : path + "." + std::to_string(n);
}

int openForAppend(const std::string& path, int extraFlags) {
  return open_cloexec(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | extraFlags, 0644);
}

}  // namespace

bool log_transcript::open(const std::string& path, size_t fileBytes, int olderFiles,
                          std::string* error) {
  unique_fd fd(openForAppend(path, 0));
  struct stat st;
  if (!fd.ok() || fstat(fd.get(), &st) != 0) {
    *error = path + ": " + strerror(errno);
    return false;
  }
  fd_ = std::move(fd);
  path_ = path;
  fileBytes_ = fileBytes;
  olderFiles_ = olderFiles;
  size_ = static_cast<size_t>(st.st_size);
  return true;
}

bool log_transcript::rotate(std::string* error) {
  fd_.reset();
  if (olderFiles_ == 0) {
    unlink(path_.c_str());
  } else {
    for (int n = olderFiles_; n > 0; n--) {
      // A number not made yet has nothing to move.
      if (rename(numbered(path_, n - 1).c_str(), numbered(path_, n).c_str()) != 0 &&
          errno != ENOENT) {
        *error = numbered(path_, n - 1) + ": " + strerror(errno);
        return false;
      }
    }
  }
  fd_.reset(openForAppend(path_, O_TRUNC));
  size_ = 0;
  if (!fd_.ok()) {
    *error = path_ + ": " + strerror(errno);
    return false;
  }
  return true;
}

bool log_transcript::write(const char* data, size_t len, std::string* error) {
  while (len > 0) {
    if (!fd_.ok()) return false;
    // The whole lines that still fit; a file that holds none yet takes one
    // line longer than its size whole.
    size_t part = len;
    if (size_ + len > fileBytes_) {
      const size_t room = fileBytes_ > size_ ? fileBytes_ - size_ : 0;
      const void* nl = room > 0 ? memrchr(data, '\n', std::min(room, len)) : nullptr;
      part = nl != nullptr ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : 0;
      if (part == 0 && size_ == 0) {
        nl = memchr(data, '\n', len);
        part = nl != nullptr ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : len;
      }
    }
    if (part == 0) {
      if (!rotate(error)) return false;
      continue;
    }
    const size_t done = write_counted(fd_.get(), data, part);
    size_ += done;
    if (done != part) {
      *error = path_ + ": " + strerror(errno);
      fd_.reset();
      return false;
    }
    data += part;
    len -= part;
  }
  return true;
}
