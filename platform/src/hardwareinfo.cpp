// Stand-in for the hardware-information driver, reached through ioctl().
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "control/hardwareinfo_control.h"
#include "fd_util.h"

namespace {

constexpr size_t kAnswerSize = 64;

using ioctl_fn = int (*)(int, unsigned long, ...);

// RTLD_NEXT skips the ioctl defined below; a plain lookup could find that one again and recurse
// without end.
ioctl_fn realIoctl() {
  static ioctl_fn fn = reinterpret_cast<ioctl_fn>(dlsym(RTLD_NEXT, "ioctl"));
  return fn;
}

// Recognises the device by the path behind the descriptor, so nothing has to be recorded at open.
// readlink adds no terminator, hence the byte kept free for it.
bool isHardwareInfo(int fd) {
  char link[64];
  char target[256];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof(target) - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return strcmp(target, sim_hwinfo::kDevicePath) == 0;
}

// pread leaves the caller's file position alone, so each request reads the table from its start. A
// read error ends the text just as the end of the file does.
std::string readAll(int fd) {
  std::string text;
  char chunk[1024];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = retry_eintr([&] { return pread(fd, chunk, sizeof(chunk), offset); });
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

enum class Lookup { kAnswer, kReject };

// Finds `command` in the table; `answer` gets the text of a kAnswer line.
Lookup lookup(const std::string& table, unsigned int command, std::string& answer) {
  size_t pos = 0;
  while (pos < table.size()) {
    size_t end = table.find('\n', pos);
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    char* rest = nullptr;
    errno = 0;
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading zero, so "0x10" and "16"
    // name the same command.
    unsigned long number = strtoul(line.c_str(), &rest, 0);
    // Lines without a number or with one out of range are skipped, and the first line that matches
    // decides.
    if (errno != 0 || rest == line.c_str() || number != command) continue;
    std::string value(rest);
    size_t first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    // Tested before the quotes come off, so a quoted "reject" is an ordinary answer with that
    // text.
    if (value == "reject") return Lookup::kReject;
    // Quotes keep blanks at either end of an answer, which the trimming above would otherwise
    // remove.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    answer = value;
    return Lookup::kAnswer;
  }
  return Lookup::kReject;
}

int answerRequest(int fd, unsigned long request, void* arg) {
  // The low byte carries the command and the remaining bits must equal the base, or the request
  // counts as foreign to this device.
  if ((request & 0xFFFFFF00ul) != sim_hwinfo::kRequestBase) {
    errno = ENOTTY;
    return -1;
  }
  if (arg == nullptr) {
    errno = EFAULT;
    return -1;
  }
  std::string answer;
  if (lookup(readAll(fd), static_cast<unsigned int>(request & 0xFF), answer) == Lookup::kReject) {
    errno = EINVAL;
    return -1;
  }
  // An answer of 10 characters writes 11 bytes with its terminator; one of 64 or more fills all 64
  // bytes and has no terminator.
  size_t len = answer.size() < kAnswerSize ? answer.size() : kAnswerSize;
  memcpy(arg, answer.data(), len);
  if (len < kAnswerSize) static_cast<char*>(arg)[len] = '\0';
  return 0;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (isHardwareInfo(fd)) return answerRequest(fd, request, arg);
  return realIoctl()(fd, request, arg);
}

namespace sim_hwinfo {

// Truncates the file in place, so descriptors already open on it see the new table at their next
// request. A failed open leaves things as they were, without notice.
void writeTable(const std::string& table) {
  int fd = open(kDevicePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t ignored = write(fd, table.data(), table.size());
  (void)ignored;
  close(fd);
}

// On a descriptor still open, the link target then ends in " (deleted)", so isHardwareInfo no
// longer matches it.
void removeDevice() { unlink(kDevicePath); }

}  // namespace sim_hwinfo
