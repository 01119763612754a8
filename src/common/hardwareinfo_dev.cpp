#include "common/hardwareinfo_dev.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "utils/mmi_log.h"

namespace {

constexpr const char* kHwInfoDevice = "/dev/hardwareinfo";

class DeviceFd {
 public:
  explicit DeviceFd(int fd) : fd_(fd) {}
  ~DeviceFd() {
    if (fd_ >= 0) close(fd_);
  }
  DeviceFd(const DeviceFd&) = delete;
  DeviceFd& operator=(const DeviceFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int openDevice() {
  int fd;
  do {
    fd = open(kHwInfoDevice, O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int gethwInfoToChar(unsigned int request, char* buf) {
  if (buf == nullptr) return -1;
  DeviceFd fd(openDevice());
  if (fd.get() < 0) {
    MMI_LOGE("open fail \n");
    return -1;
  }
  if (ioctl(fd.get(), static_cast<unsigned long>(request), buf) < 0) {
    int err = errno;
    memcpy(buf, "Fail", 5);
    MMI_LOGE("ioctl fail \n,error:%s", strerror(err));
    return -1;
  }
  return 0;
}

int gethwInfo(unsigned int request, char* buf) { return gethwInfoToChar(request, buf); }

std::string gethwInfo(unsigned int request) {
  char buf[HWINFO_ANSWER_SIZE] = {};
  if (gethwInfoToChar(request, buf) != 0) return std::string();
  // A full answer carries no terminator.
  return std::string(buf, strnlen(buf, sizeof(buf)));
}
