#include "factory_sim/serial_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/sim_util.h"
#include "factory_sim/wake_fd.h"

namespace {

using sim_util::nowMs;

// A line the reader answers at once: it begins with no AT prefix, holds
// "AT", and is long enough for the port's five-byte minimum read.
const char kProbe[] = "ATI\r\n";
const char kProbeReply[] = "\r\nOK\r\n";
// What the reader's port set-up leaves on the port.
constexpr cc_t kReaderVmin = 5;
constexpr cc_t kReaderVtime = 20;
constexpr long kProbeRetryMs = 1000;
// Bytes held for a side that does not take them yet.
constexpr size_t kMaxPending = 65536;

bool openPair(unique_fd& master, unique_fd& slave, std::string* path, std::string* error) {
  master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.ok()) {
    *error = std::string("posix_openpt: ") + strerror(errno);
    return false;
  }
  char name[128];
  if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0 ||
      ptsname_r(master.get(), name, sizeof(name)) != 0) {
    *error = std::string("pseudo-terminal: ") + strerror(errno);
    return false;
  }
  *path = name;
  slave.reset(open_cloexec(name, O_RDWR | O_NOCTTY));
  if (!slave.ok()) {
    *error = std::string("open ") + name + ": " + strerror(errno);
    return false;
  }
  struct termios tio;
  if (tcgetattr(slave.get(), &tio) == 0) {
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(slave.get(), TCSANOW, &tio);
  }
  int flags = fcntl(master.get(), F_GETFL);
  if (flags >= 0) fcntl(master.get(), F_SETFL, flags | O_NONBLOCK);
  return true;
}

}  // namespace

serial_relay::~serial_relay() {
  stop();
  if (!linkPath_.empty()) unlink(linkPath_.c_str());
}

bool serial_relay::create(const std::string& portPath) {
  if (portPath.empty()) {
    error_ = "no serial port configured";
    return false;
  }
  if (!openPair(phoneMaster_, phoneSlave_, &phonePath_, &error_)) return false;
  if (!openPair(stationMaster_, stationSlave_, &stationPath_, &error_)) return false;
  sim_util::makeParents(portPath, 0755);
  unlink(portPath.c_str());
  if (symlink(phonePath_.c_str(), portPath.c_str()) != 0) {
    error_ = "link " + portPath + ": " + strerror(errno);
    return false;
  }
  linkPath_ = portPath;
  stopFd_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stopFd_.ok()) {
    error_ = std::string("eventfd: ") + strerror(errno);
    return false;
  }
  return true;
}

bool serial_relay::readerSetUp() const {
  struct termios tio;
  return tcgetattr(phoneSlave_.get(), &tio) == 0 && tio.c_cc[VMIN] == kReaderVmin &&
         tio.c_cc[VTIME] == kReaderVtime;
}

bool serial_relay::probe(int timeoutMs) {
  const long end = nowMs() + timeoutMs;
  // The reader flushes the port as it opens it, then sets it up: once its
  // settings show, a probe is no longer lost.
  while (!readerSetUp()) {
    if (nowMs() >= end) return false;
    usleep(2000);
  }
  std::string seen;
  int sent = 0;
  while (nowMs() < end) {
    if (write(phoneMaster_.get(), kProbe, sizeof(kProbe) - 1) < 0 && errno != EAGAIN) return false;
    sent++;
    const long retry = nowMs() + kProbeRetryMs;
    while (nowMs() < retry && nowMs() < end) {
      struct pollfd p = {phoneMaster_.get(), POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[256];
      ssize_t n = read(phoneMaster_.get(), buf, sizeof(buf));
      if (n > 0) seen.append(buf, static_cast<size_t>(n));
      if (seen.find(kProbeReply) == std::string::npos) continue;
      // After a repeated probe, let the answer to the other come in too, so
      // that no station gets it.
      long drain = sent > 1 ? nowMs() + 300 : 0;
      while (nowMs() < drain) {
        if (poll(&p, 1, 50) > 0 && read(phoneMaster_.get(), buf, sizeof(buf)) <= 0) break;
      }
      return true;
    }
  }
  return false;
}

bool serial_relay::start() {
  if (running_) return true;
  running_ = pthread_create(&thread_, nullptr, &serial_relay::relayMain, this) == 0;
  return running_;
}

void serial_relay::stop() {
  if (!running_) return;
  wakeAndJoin(stopFd_.get(), thread_);
  running_ = false;
}

void* serial_relay::relayMain(void* self) {
  static_cast<serial_relay*>(self)->relay();
  return nullptr;
}

void serial_relay::relay() {
  // Both ways bytes are held until the far side takes them, never dropped:
  // a station that reads late still gets a long reply whole, as a USB host
  // that reads late holds the gadget's writes back.
  direction toStation{phoneMaster_.get(), stationMaster_.get(), {}};
  direction toPhone{stationMaster_.get(), phoneMaster_.get(), {}};
  for (;;) {
    struct pollfd fds[3] = {{phoneMaster_.get(), events(toStation, toPhone), 0},
                            {stationMaster_.get(), events(toPhone, toStation), 0},
                            {stopFd_.get(), POLLIN, 0}};
    int n = poll(fds, 3, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[2].revents != 0) return;
    if ((fds[0].revents & POLLIN) != 0) fill(&toStation);
    if ((fds[1].revents & POLLIN) != 0) fill(&toPhone);
    drain(&toStation);
    drain(&toPhone);
    // A master reports a hang-up only while no terminal is open on its
    // slave; ours always are, so pause instead of spinning if it happens.
    if (((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR)) != 0) usleep(100000);
  }
}

short serial_relay::events(const direction& out, const direction& in) {
  short e = 0;
  if (out.pending.size() < kMaxPending) e |= POLLIN;
  if (!in.pending.empty()) e |= POLLOUT;
  return e;
}

void serial_relay::fill(direction* d) {
  char buf[4096];
  const size_t room = kMaxPending - std::min(kMaxPending, d->pending.size());
  ssize_t n = read(d->from, buf, std::min(sizeof(buf), room));
  if (n > 0) d->pending.append(buf, static_cast<size_t>(n));
}

void serial_relay::drain(direction* d) {
  while (!d->pending.empty()) {
    ssize_t w = write(d->to, d->pending.data(), d->pending.size());
    if (w > 0) {
      d->pending.erase(0, static_cast<size_t>(w));
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    return;  // the far side is full: the rest waits for room
  }
}
