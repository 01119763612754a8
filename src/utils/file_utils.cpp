#include "utils/file_utils.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <log/log.h>

#include <memory>
#include <sstream>

#include "fd_util.h"
#include "utils/mmi_log.h"

namespace {

// Used where readSys_int writes to the Android log directly, past the level threshold of
// mmi_log_print.
constexpr const char* kTag = "factoryInterface_common";
// Product files and nodes are small; anything past this is not read.
constexpr size_t kMaxText = 16 * 1024 * 1024;
// Microseconds, the unit of usleep: 10 * 1000 is 10 ms per polling step.
constexpr unsigned kShortPause = 10 * 1000;

// Byte-wise reading over a descriptor with a small buffer, bounded by
// kMaxText in all.
class FdReader {
 public:
  // The descriptor is borrowed, so the unique_fd behind it must outlive the reader.
  explicit FdReader(int fd) : fd_(fd) {}
  // The next byte, or -1 at the end or on an error.
  int next() {
    // Both counters start at 0, so the first call already fills the buffer.
    if (pos_ == len_) {
      // Checked before each refill and not per byte, so short reads can carry the total past the
      // limit by at most 4095 bytes.
      if (total_ >= kMaxText) return -1;
      const ssize_t n = retry_eintr([&] { return read(fd_, buf_, sizeof(buf_)); });
      if (n <= 0) return -1;
      len_ = static_cast<size_t>(n);
      pos_ = 0;
      total_ += len_;
    }
    // Without the unsigned cast a 0xFF byte could come out as -1 and pass for the end of the file.
    // It also keeps the value in the range isspace accepts.
    return static_cast<unsigned char>(buf_[pos_++]);
  }

 private:
  int fd_;
  char buf_[4096];
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t total_ = 0;
};

// The first line, without its newline; false at the end of the file before
// any byte.
bool nextLine(FdReader& in, std::string& line) {
  line.clear();
  int c = in.next();
  // Separates an empty file from a blank first line: the former gives false, the latter true with
  // an empty `line`.
  if (c < 0) return false;
  for (; c >= 0 && c != '\n'; c = in.next()) line.push_back(static_cast<char>(c));
  return true;
}

void logMissing(const char* path, int err) {
  MMI_LOG_AS(5, "check_file_exits", "file: %s  do not exist , %s\n", path,
                strerror(err));
}

// stat follows links, so a dangling link counts as missing, and directories count as existing,
// which check_and_create relies on. A null path is reported as EFAULT because no call has set
// errno.
bool existsOrLog(const char* path) {
  struct stat st;
  if (path != nullptr && stat(path, &st) == 0) return true;
  logMissing(path ? path : "", path ? errno : EFAULT);
  return false;
}

// Both lines under the caller's name; the second only where `detail`.
void logOpenError(const char* func, const std::string& path, int err, bool detail) {
  MMI_LOG_AS(5, func, "file:%s open error.", path.c_str());
  if (detail) MMI_LOG_AS(5, func, "%s:Open desc file fail: %s\n", func, strerror(err));
}

}  // namespace

// Up to four sleeps in all. Each retry starts the full time again, so an interrupted sleep can
// last longer than `us`.
int f_usleep(unsigned int us) {
  int r = usleep(us);
  for (int retry = 0; r != 0 && retry < 3; ++retry) {
    MMI_LOGE("sleep error.");
    r = usleep(us);
  }
  return r;
}

void* zmalloc(size_t size) { return calloc(1, size); }

bool check_file_exist(const char* path) { return existsOrLog(path); }

bool check_file_exits(std::string path) { return existsOrLog(path.c_str()); }

bool checkFileExist(char* name) { return name != nullptr && access(name, F_OK) == 0; }

// checkFileExist takes a mutable C string and changes none of it.
bool file_exists(const std::string& path) {
  return checkFileExist(const_cast<char*>(path.c_str()));
}

bool is_file(const char* path) {
  struct stat st;
  return path != nullptr && lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string read_file(std::string path) {
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) {
    logOpenError("read_file", path, errno, true);
    return "";
  }
  // Stream extraction of one word: leading white space skipped.
  FdReader in(fd.get());
  // A node holding "ONLINE\n" gives "ONLINE", so callers can compare the result without trimming.
  // A file of blanks gives an empty string.
  std::string word;
  int c = in.next();
  while (c >= 0 && isspace(c)) c = in.next();
  for (; c >= 0 && !isspace(c); c = in.next()) word.push_back(static_cast<char>(c));
  return word;
}

std::string readAndCheckFile(std::string path) {
  if (!check_file_exits(path)) return "";
  return read_file(path);
}

std::string read_file_by_line(std::string path) {
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) {
    logOpenError("read_file_by_line", path, errno, false);
    return "";
  }
  FdReader in(fd.get());
  std::string line;
  // The result can be ignored, since nextLine clears `line` first and an empty file leaves it
  // empty.
  nextLine(in, line);
  MMI_LOGE("rtstr = %s", line.c_str());
  return line;
}

std::string read_file_check_exist(std::string path) {
  constexpr int kTries = 10;
  std::string line = read_file_by_line(path);
  // One read before the loop and up to ten in it, so the pauses add up to about 100 ms at worst. A
  // missing file and a blank first line are retried alike.
  for (int tick = 1; line.empty() && tick <= kTries; ++tick) {
    MMI_LOGD("first read fail,read again loop_tick = %d ,%dms once,total %d times", tick, 10,
             kTries);
    f_usleep(kShortPause);
    line = read_file_by_line(path);
  }
  return line;
}

std::string readFile(std::string path) {
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) {
    logOpenError("readFile", path, errno, true);
    return "";
  }
  const off_t end = lseek(fd.get(), 0, SEEK_END);
  // A file whose end lies at 0 or cannot be found by seeking gives an empty result, even if
  // reading it would yield text.
  if (end < 1 || lseek(fd.get(), 0, SEEK_SET) != 0) return "";
  const size_t len = static_cast<size_t>(end) < kMaxText ? static_cast<size_t>(end) : kMaxText;
  // The extra zeroed byte ends the text even after a short read. The memory comes from calloc,
  // hence free as the deleter.
  std::unique_ptr<char, decltype(&free)> buf(static_cast<char*>(zmalloc(len + 1)), &free);
  MMI_LOGI("zmalloc size = %d", static_cast<int>(len));
  if (!buf) return "";
  const ssize_t n = read_fully(fd.get(), buf.get(), len);
  const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
  MMI_LOGI("read_file:%s,filelen:%d,rt:%s", path.c_str(), static_cast<int>(len), buf.get());
  // Only the last newline goes: "ab\n\n" becomes "ab\n". Writing a NUL is enough, because the
  // returned string is built up to the first NUL.
  if (got > 0 && buf.get()[got - 1] == '\n') buf.get()[got - 1] = '\0';
  return std::string(buf.get());
}

std::string Read_multiLine(std::string path) {
  constexpr size_t kLineRoom = 1023;
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) {
    logOpenError("Read_multiLine", path, errno, false);
    return "";
  }
  // Lines longer than the line buffer come back in pieces of its size, so
  // the reading always reaches the end of the file.
  FdReader in(fd.get());
  std::string result;
  bool atEnd = false;
  while (!atEnd) {
    std::string piece;
    for (;;) {
      const int c = in.next();
      if (c < 0) {
        atEnd = true;
        break;
      }
      if (c == '\n') break;
      piece.push_back(static_cast<char>(c));
      // A line of 2500 characters arrives as 1023, 1023 and 454. The pieces are appended in order,
      // so the result is the same as for one long piece.
      if (piece.size() == kLineRoom) break;
    }
    result += piece;
    MMI_LOGE("line = %s", result.c_str());
  }
  return result;
}

int read_file(const char* path, char* buf, int size) {
  if (path == nullptr || buf == nullptr || size < 1) return -1;
  unique_fd fd(open_cloexec(path, O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("%s:Open desc file fail: %s\n", "read_file", strerror(errno));
    return -1;
  }
  // One byte is held back for the terminator, so `size` 1 reads nothing.
  const ssize_t n = read_fully(fd.get(), buf, static_cast<size_t>(size - 1));
  const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
  // `buf` has no terminator yet, so the log line uses a copy of known length.
  const std::string text(buf, got);
  MMI_LOGI("read_file:%s,size:%d,rt:%s", path, size, text.c_str());
  // When nothing was read, `buf` keeps its old content and the answer is still 0, so callers start
  // with a zeroed buffer, as sdcard_test does.
  if (got > 0) {
    buf[got] = '\0';
    if (buf[got - 1] == '\n') buf[got - 1] = '\0';
  }
  return 0;
}

int get_file_size(const char* path) {
  unique_fd fd(path ? open_cloexec(path, O_RDONLY) : -1);
  if (!fd.ok()) {
    MMI_LOGE("open %s fali", path ? path : "");
    return 0;
  }
  const off_t end = lseek(fd.get(), 0, SEEK_END);
  if (end < 0) return 0;
  // Lengths that do not fit are capped: 3 GiB is reported as 2147483647.
  return end > INT_MAX ? INT_MAX : static_cast<int>(end);
}

long get_file_last_change_time(std::string path) {
  struct stat st;
  const bool ok = stat(path.c_str(), &st) == 0;
  // Saved at once, because the time formatting and log calls below may change errno before
  // logMissing uses it.
  const int err = errno;
  const time_t t = ok ? st.st_mtime : 0;
  struct tm utc;
  char when[64] = "";
  if (gmtime_r(&t, &utc) != nullptr) strftime(when, sizeof(when), "%a %b %e %H:%M:%S %Y", &utc);
  MMI_LOGD("get_file_last_change_time: %d\n", static_cast<int>(t));
  MMI_LOGD("time is: %s\n", when);
  if (!ok) {
    logMissing(path.c_str(), err);
    return 0;
  }
  return static_cast<long>(t);
}

int readSys_int(const char* path) {
  if (path == nullptr) return -1;
  unique_fd fd(open_cloexec(path, O_RDONLY));
  if (!fd.ok()) {
    const int err = errno;
    __android_log_print(ANDROID_LOG_INFO, kTag, "[Meta] write_int failed to open %s\n", path);
    // A missing node (ENOENT, 2) gives -2, so callers must treat every negative result as a
    // failure and not just -1.
    return -err;
  }
  // Four characters and a terminator: "12345" is read as 1234, and text without a leading number
  // as 0.
  char buf[5] = {0};
  if (read_fully(fd.get(), buf, 4) < 0) return -errno;
  return static_cast<int>(strtol(buf, nullptr, 10));
}

bool readJsonFile(std::string path, Json::Value& out) {
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("%s:Open file:%s fail: %s", "readJsonFile", path.c_str(), strerror(errno));
    MMI_LOGI("--");
    return false;
  }
  parse_json_text(json_text(fd.get()), out);
  return true;
}

std::string json_text(int fd) {
  std::string text;
  char chunk[4096];
  while (text.size() < kMaxJsonText) {
    const ssize_t n = retry_eintr([&] { return read(fd, chunk, sizeof(chunk)); });
    if (n <= 0) break;
    const size_t len = static_cast<size_t>(n);
    // 0xFF never occurs in valid UTF-8, so stopping there cannot cut real JSON text short.
    const void* stop = memchr(chunk, 0xFF, len);
    if (stop != nullptr) {
      text.append(chunk, static_cast<const char*>(stop) - chunk);
      break;
    }
    text.append(chunk, len);
  }
  // The loop adds whole chunks, so the last one may overshoot the limit and is trimmed here.
  if (text.size() > kMaxJsonText) text.resize(kMaxJsonText);
  return text;
}

void parse_json_text(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["allowComments"] = true;
  builder["strictRoot"] = false;
  std::string errors;
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &out, &errors);
  } catch (...) {
    // Too deep a nesting throws inside the parser.
    out = Json::Value();
  }
}

int open_with_mode(const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) == 0) return open_cloexec(path, flags);
  const int fd = open_cloexec(path, flags | O_EXCL, mode);
  if (fd < 0) {
    // Someone else's file, or one that was there already: its own mode.
    return errno == EEXIST && (flags & O_EXCL) == 0 ? open_cloexec(path, flags & ~O_CREAT) : -1;
  }
  if (fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    unlink(path);
    errno = err;
    return -1;
  }
  return fd;
}

int write_file(std::string path, std::string data) {
  if (!check_file_exits(path)) {
    unique_fd created(open_with_mode(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0664));
    if (!created.ok()) {
      MMI_LOGE("creat %s file failed", path.c_str());
      return -1;
    }
    MMI_LOGI("creat_file: %d\n", created.get());
  }
  unique_fd fd(open_cloexec(path.c_str(), O_WRONLY | O_TRUNC));
  if (!fd.ok()) {
    MMI_LOGE("%s:Open file fail: %s\n", path.c_str(), strerror(errno));
    return -1;
  }
  const bool ok = write_fully(fd.get(), data.data(), data.size());
  if (fd.reset() != 0 || !ok) return 0;
  return data.size() > INT_MAX ? INT_MAX : static_cast<int>(data.size());
}

namespace {

constexpr int kAppend = O_WRONLY | O_APPEND | O_CREAT;

// The appending writers: `fd` opened on `path` (-1 when it could not be),
// the failure logged under `func`.
int appendTo(const char* func, const char* path, int fd, const char* data, size_t size) {
  unique_fd file(fd);
  if (!file.ok()) {
    MMI_LOGE("%s:Open file fail: %s\n", func, strerror(path ? errno : EFAULT));
    return -1;
  }
  // A node that refuses the bytes (a full device, a driver's error) did not
  // take the write: the caller must not report it done.
  if (data != nullptr && size > 0 && !write_fully(file.get(), data, size)) {
    MMI_LOGE("%s:Write %s fail: %s\n", func, path, strerror(errno));
    return -1;
  }
  return 0;
}

}  // namespace

int write_file(const char* path, const char* data) {
  return appendTo("write_file", path, path ? open_cloexec(path, kAppend, 0666) : -1, data,
                  data ? strlen(data) : 0);
}

int append_file(const char* path, const char* data, int size) {
  return appendTo("append_file", path, path ? open_cloexec(path, kAppend, 0666) : -1, data,
                  size > 0 ? static_cast<size_t>(size) : 0);
}

int append_with_mode(const char* path, const char* data, int size, mode_t mode) {
  return appendTo("append_file", path, path ? open_with_mode(path, kAppend, mode) : -1, data,
                  size > 0 ? static_cast<size_t>(size) : 0);
}

int clear_file(const char* path) {
  unique_fd fd(path ? open_cloexec(path, O_WRONLY | O_CREAT | O_TRUNC, 0666) : -1);
  return fd.ok() ? 0 : -1;
}

int delete_file(const char* path, int size) {
  if (!check_file_exist(path)) return -1;
  struct stat st;
  // A file of 10 bytes stays when `size` is 11 and goes when it is 10; with 0 the length does not
  // matter.
  if (stat(path, &st) != 0 || st.st_size < size) return -1;
  return unlink(path) == 0 ? 0 : -1;
}

int copy_file(char* src, char* dst) {
  if (src == nullptr || dst == nullptr) {
    MMI_LOGE("NULL point. \n");
    return -1;
  }
  unique_fd in(open_cloexec(src, O_RDONLY));
  if (!in.ok()) {
    MMI_LOGE("%s:Open source file fail: %s\n", "copy_file", strerror(errno));
    return -1;
  }
  // Not truncated at open: a failed fstat must not destroy the old copy.
  unique_fd out(open_with_mode(dst, O_RDWR | O_CREAT, 0660));
  if (!out.ok()) {
    MMI_LOGE("%s:Open desc file fail: %s\n", "copy_file", strerror(errno));
    return -1;
  }
  struct stat st;
  if (fstat(in.get(), &st) != 0) {
    const int err = errno;
    perror("copy_file fstat");
    return err;
  }
  char chunk[1024];
  off_t copied = 0;
  bool failed = false;
  while (copied < st.st_size) {
    const off_t left = st.st_size - copied;
    const size_t want = left < static_cast<off_t>(sizeof(chunk)) ? static_cast<size_t>(left)
                                                                 : sizeof(chunk);
    const ssize_t n = retry_eintr([&] { return read(in.get(), chunk, want); });
    if (n < 0) failed = true;
    if (n <= 0) break;
    if (!write_fully(out.get(), chunk, static_cast<size_t>(n))) {
      failed = true;
      break;
    }
    copied += n;
  }
  // A longer old destination must not keep its tail.
  if (ftruncate(out.get(), copied) != 0) failed = true;
  if (out.reset() != 0) failed = true;
  return failed ? -1 : 0;
}

void check_and_create(std::string path, int mode) {
  const size_t slash = path.rfind('/');
  // "/data/a/b.txt" gives "/data/a". Without a slash the whole path is taken as the directory
  // name.
  const std::string dir = slash == std::string::npos ? path : path.substr(0, slash);
  MMI_LOGI("path:%s", dir.c_str());
  if (check_file_exits(dir)) return;
  if (mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0)
    MMI_LOGE("mkdir: %s  failed, %s\n", dir.c_str(), strerror(errno));
}

bool write_json_to_file(std::string path, Json::Value& value) {
  // jsoncpp calls null, an empty array and an empty object empty, but not a number such as 0.
  if (value.empty()) return false;
  // Three-space indentation, as the configuration files on phones have it.
  Json::StyledWriter writer;
  return write_file(path, writer.write(value)) > 0;
}

bool check_file_refreshed(std::string path, int tries) {
  struct stat st;
  if (!check_file_exits(path)) {
    // For a missing file, appearing is enough. Each look comes before its pause, so 3 tries wait
    // at most about 30 ms.
    for (int i = 0; i < tries; ++i) {
      if (check_file_exits(path)) return true;
      f_usleep(kShortPause);
    }
    return false;
  }
  if (tries < 1) return true;
  // Nanoseconds, so a rewrite within the same second counts as a change.
  const struct timespec before = stat(path.c_str(), &st) == 0 ? st.st_mtim : timespec{0, 0};
  for (int i = 0; i < tries; ++i) {
    // A failed stat counts as time 0, so a file that vanishes during the wait is reported as
    // changed.
    const struct timespec now = stat(path.c_str(), &st) == 0 ? st.st_mtim : timespec{0, 0};
    if (now.tv_sec != before.tv_sec || now.tv_nsec != before.tv_nsec) return true;
    f_usleep(kShortPause);
  }
  return false;
}
