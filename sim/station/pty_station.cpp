/*
 * Plays the station's side of a serial line, on the master end of a new pseudo-terminal pair or on
 * an existing terminal, both through station_. The receive methods differ only in the test they
 * pass to receiveWhile, which reads until the test is met, the time is up or a read fails. A
 * partial reply is returned as it stands.
 */
#include "station/pty_station.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "fd_util.h"

namespace serial_test {

namespace {

void makeRaw(int fd) {
  struct termios tio;
  if (tcgetattr(fd, &tio) == 0) {
    // Raw mode stops the terminal from echoing input and translating \r and \n, which would alter
    // the bytes under test.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
  }
}

bool readable(int fd, long ms) {
  struct pollfd p = {fd, POLLIN, 0};
  if (ms < 0) ms = 0;
  return retry_eintr([&] { return poll(&p, 1, static_cast<int>(ms)); }) > 0;
}

}  // namespace

pty_station::pty_station() {
  station_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!station_.ok()) return;
  char name[128];
  if (grantpt(station_.get()) != 0 || unlockpt(station_.get()) != 0 ||
      ptsname_r(station_.get(), name, sizeof(name)) != 0)
    return;
  slavePath_ = name;
  slave_.reset(open_cloexec(name, O_RDWR | O_NOCTTY));
  if (slave_.ok()) makeRaw(slave_.get());
}

pty_station::pty_station(const std::string& terminal) {
  station_.reset(open_cloexec(terminal.c_str(), O_RDWR | O_NOCTTY));
  if (station_.ok()) makeRaw(station_.get());
}

bool pty_station::send(const std::string& bytes) {
  return station_.ok() && write_fully(station_.get(), bytes.data(), bytes.size());
}

std::string pty_station::receive(int ms, size_t expect) {
  return receiveWhile(ms, [&](const std::string& got) { return expect == 0 || got.size() < expect; });
}

std::string pty_station::receiveUntil(const std::string& tail, int ms) {
  return receiveWhile(ms, [&](const std::string& got) {
    // With tail "G", "12" reads on and "12G" ends the wait.
    return got.size() < tail.size() || got.compare(got.size() - tail.size(), tail.size(), tail) != 0;
  });
}

std::string pty_station::receiveFramed(int ms) {
  const std::string kEnd = "\r\n";
  return receiveWhile(ms, [&](const std::string& got) {
    // "\r\n" alone both starts and ends with kEnd, so more than 4 bytes are required;
    // "\r\npass\r\n" has 8.
    return got.size() <= 2 * kEnd.size() || got.compare(0, kEnd.size(), kEnd) != 0 ||
           got.compare(got.size() - kEnd.size(), kEnd.size(), kEnd) != 0;
  });
}

std::string pty_station::receiveWhile(int ms, const std::function<bool(const std::string&)>& more) {
  std::string got;
  // One deadline covers all reads, so bytes that trickle in do not extend the wait.
  const long end = nowMs() + ms;
  while (more(got) && readable(station_.get(), end - nowMs())) {
    char buf[8192];
    const ssize_t r = retry_eintr([&] { return read(station_.get(), buf, sizeof(buf)); });
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

}  // namespace serial_test
