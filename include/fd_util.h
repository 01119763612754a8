#pragma once
// Descriptors the careful way, for the library, the stand-ins, the simulated
// phone and the tests alike: a move-only owner, one EINTR retry, opening with
// close-on-exec, and reads and writes that carry on until the whole length
// is done. Depends on nothing but the C library.
#include <errno.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <utility>

// Runs `call` again while it fails with EINTR; its own result otherwise.
template <typename Call>
auto retry_eintr(Call call) -> decltype(call()) {
  decltype(call()) r;
  do {
    r = call();
  } while (r == -1 && errno == EINTR);
  return r;
}

class unique_fd {
 public:
  unique_fd() = default;
  explicit unique_fd(int fd) : fd_(fd) {}
  ~unique_fd() { reset(); }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the held descriptor (if any) and holds `fd`; the result of the
  // close, since a failed close of a written file may mean lost data.
  int reset(int fd = -1) {
    int r = 0;
    if (fd_ >= 0) r = ::close(fd_);
    fd_ = fd;
    return r;
  }

 private:
  int fd_ = -1;
};

// open(2) with O_CLOEXEC added, retried on EINTR.
inline int open_cloexec(const char* path, int flags, mode_t mode = 0) {
  return retry_eintr([&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

// Reads until `len` bytes or the end of the file: the count, or -1 when an
// error came before any byte.
inline ssize_t read_fully(int fd, void* buf, size_t len) {
  char* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < len) {
    const ssize_t n = retry_eintr([&] { return ::read(fd, p + got, len - got); });
    if (n < 0) return got > 0 ? static_cast<ssize_t>(got) : -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Writes up to `len` bytes, resuming after short writes, until all are
// written or a write fails: the count written (errno tells why it is short).
inline size_t write_counted(int fd, const void* data, size_t len) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < len) {
    const ssize_t n = retry_eintr([&] { return ::write(fd, p + done, len - done); });
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Writes all `len` bytes, resuming after short writes; false on an error.
inline bool write_fully(int fd, const void* data, size_t len) {
  return write_counted(fd, data, len) == len;
}
