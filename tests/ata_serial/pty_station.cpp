/*
 * Opens a pseudo-terminal pair and moves bytes through its master end, with a monotonic clock for
 * the receive deadline. The constructor gives up at the first step that fails, which leaves a
 * descriptor at -1, so callers check ok() before they send or receive.
 */
#include "pty_station.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace serial_test {

long nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

pty_station::pty_station() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  char name[128];
  // The slave can be opened only after it has been granted and unlocked.
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof(name)) != 0)
    return;
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return;
  struct termios tio;
  if (tcgetattr(slave_, &tio) == 0) {
    // Raw mode stops the terminal from echoing input and translating CR and LF, which would change
    // lines and frames.
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
  }
}

pty_station::~pty_station() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void pty_station::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string pty_station::receive(int ms, size_t expect) {
  std::string got;
  const long end = nowMs() + ms;
  // With `expect` at 0 it collects until the time is up. Otherwise the result may be longer than
  // `expect`, since one read takes whatever is there.
  while (expect == 0 || got.size() < expect) {
    long left = end - nowMs();
    if (left <= 0) break;
    struct pollfd p = {master_, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char buf[8192];
    ssize_t r = read(master_, buf, sizeof(buf));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

}  // namespace serial_test
