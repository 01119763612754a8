// The USB serial gadget port: waiting for the gadget, opening, configuring,
// reading and writing the port.
#include "ata/ata_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fd_util.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"

namespace {

const char kUsbStateNode[] = "/sys/class/android_usb/android0/state";

const speed_t kSpeedByIndex[] = {B0,      B9600,   B19200,  B38400, B57600,
                                 B115200, B230400, B460800, B921600};

struct standard_rate {
  unsigned int rate;
  speed_t speed;
};
const standard_rate kStandardRates[] = {
    {0, B0},           {50, B50},           {75, B75},           {110, B110},
    {134, B134},       {150, B150},         {200, B200},         {300, B300},
    {600, B600},       {1200, B1200},       {1800, B1800},       {2400, B2400},
    {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000}, {576000, B576000},   {921600, B921600},   {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000},
    {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

}  // namespace

bool is_usb_state_plugin() {
  unique_fd fd(open_cloexec(kUsbStateNode, O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGD("Failed to open:/sys/class/android_usb/android0/state ,error:%s", strerror(errno));
    return true;
  }
  char state[11] = {0};
  read_fully(fd.get(), state, 10);
  fd.reset();
  MMI_LOGI("usb state:%s", state);
  return strcmp(state, "CONFIGURED") == 0;
}

int open_usb(const char* path) {
  if (path == nullptr) path = "";
  const int fd = open_cloexec(path, O_RDWR | O_NOCTTY | O_SYNC);
  if (fd < 0) {
    MMI_LOGE("Open %s fail,error:%s", path, strerror(errno));
    return -1;
  }
  initTermIO(fd, 5);
  MMI_LOGD("Open usb success\r\n");
  return fd;
}

int open_usb() { return open_usb("/dev/ttyGS0"); }

void initTermIO(int fd, int speedIndex) {
  struct termios tio;
  memset(&tio, 0, sizeof(tio));
  tcgetattr(fd, &tio);
  tcflush(fd, TCIOFLUSH);
  if (speedIndex < 0 || speedIndex > 8) return;
  cfsetispeed(&tio, kSpeedByIndex[speedIndex]);
  cfsetospeed(&tio, kSpeedByIndex[speedIndex]);
  tio.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  tio.c_cflag &= ~(CSTOPB | PARENB | PARODD);
  tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG);
  tio.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  tio.c_oflag &= ~(ONLCR | OCRNL | OFILL | OFDEL | NLDLY);
  // Up to two seconds between bytes, so a line sent in pieces arrives whole.
  tio.c_cc[VTIME] = kShortReadWaitMs / 100;
  tio.c_cc[VMIN] = 5;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) MMI_LOGD("set terminal parameter fail");
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd, TIOCMBIS, &lines) < 0) {
    MMI_LOGE("%s - Error during ioctl when initTermIO, code: %d", "initTermIO", errno);
  }
}

int read_a_line(int fd, char* buf, unsigned int size) {
  if (fd == -1) return -1;
  if (buf == nullptr) return -1;
  memset(buf, 0, size);
  if (size == 0) return 0;
  const ssize_t n = retry_eintr([&] { return ::read(fd, buf, size); });
  MMI_LOGI("ret_val:%d", static_cast<int>(n));
  if (n < 0) {
    MMI_LOGE("read error.");
    return -1;
  }
  if (!is_usb_state_plugin()) {
    MMI_LOGI("usb disaconnect.");
    return -1;
  }
  if (n == 0) {
    MMI_LOGI("no data");
    return 0;
  }
  return static_cast<int>(n);
}

int write_chars(int fd, const char* buf, unsigned int count) {
  if (fd == -1) return -1;
  MMI_LOGD("Enter write_chars()\n");
  if (buf == nullptr) count = 0;
  // All of it: a reply cut short would leave the station waiting.
  if (!write_fully(fd, buf, count)) return -1;
  return static_cast<int>(count);
}

int write_chars(int fd, const std::string& text) {
  return write_chars(fd, text.data(), static_cast<unsigned int>(text.size()));
}

int open_usb_port(int port, int speed, int bits, char parity, int stop) {
  if (port < 1 || port > 4) return -1;
  char path[20];
  snprintf(path, sizeof(path), "%s%d", "/dev/ttyGS", port - 1);
  unique_fd fd(open_cloexec(path, O_RDWR | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) {
    MMI_LOGE("open error.");
    return -1;
  }
  if (set_baudrate_length_parity_stopbits(fd.get(), static_cast<unsigned int>(speed), bits, parity,
                                          stop) == -1) {
    return -1;
  }
  return fd.release();
}

int set_baudrate_length_parity_stopbits(int fd, unsigned int speed, int bits, char parity,
                                        int stop) {
  if (fd == -1) return -1;
  struct termios tio;
  if (tcgetattr(fd, &tio) != 0) return -1;
  tcflush(fd, TCIOFLUSH);
  const standard_rate* found = nullptr;
  for (const standard_rate& r : kStandardRates) {
    if (r.rate == speed) {
      found = &r;
      break;
    }
  }
  if (found != nullptr) {
    cfsetispeed(&tio, found->speed);
    cfsetospeed(&tio, found->speed);
    printf("Standard baud\r");
    MMI_LOGI("Standard baud");
  } else {
    printf("Custom baud\r");
    MMI_LOGI("Custom baud\r\n");
  }
  fflush(stdout);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return -1;

  tio.c_cc[VTIME] = 1;
  tio.c_cc[VMIN] = 1;
  tio.c_cflag &= ~CSIZE;
  switch (bits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  switch (parity) {
    case 'o':
    case 'O':
      tio.c_cflag |= PARENB | PARODD;
      tio.c_iflag |= INPCK;
      break;
    case 'e':
    case 'E':
      tio.c_cflag |= PARENB;
      tio.c_cflag &= ~PARODD;
      tio.c_iflag |= INPCK;
      break;
    default:
      tio.c_cflag &= ~(PARENB | PARODD);
      tio.c_iflag &= ~INPCK;
      break;
  }
  if (stop == 2) {
    tio.c_cflag |= CSTOPB;
  } else {
    tio.c_cflag &= ~CSTOPB;
  }
  tio.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON | IXOFF);
  tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG);
  tio.c_oflag &= ~(ONLCR | OCRNL | OFILL | OFDEL | NLDLY);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return -1;
  tcflush(fd, TCIOFLUSH);
  printf("setting apply done\r");
  fflush(stdout);
  MMI_LOGI("setting apply done\r\n");
  return 0;
}
