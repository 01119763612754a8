/*
 * Every query opens the device afresh and sends one ioctl; the other two functions go through
 * gethwInfoToChar and so share its failure handling.
 */
#include "common/hardwareinfo_dev.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fd_util.h"
#include "utils/mmi_log.h"

namespace {

constexpr const char* kHwInfoDevice = "/dev/hardwareinfo";

}  // namespace

int gethwInfoToChar(unsigned int request, char* buf) {
  if (buf == nullptr) return -1;
  unique_fd fd(open_cloexec(kHwInfoDevice, O_RDWR));
  if (!fd.ok()) {
    MMI_LOGE("open fail \n");
    return -1;
  }
  if (ioctl(fd.get(), static_cast<unsigned long>(request), buf) < 0) {
    // errno is saved first, since later calls may overwrite it; the 5 bytes copied next include
    // the terminator.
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
  // The "Fail" text that may be in buf is dropped here.
  if (gethwInfoToChar(request, buf) != 0) return std::string();
  // A full answer carries no terminator.
  return std::string(buf, strnlen(buf, sizeof(buf)));
}
