/*
 * Runs a simulated phone as a child process and talks to it over a terminal and a packet socket.
 * The constructor makes a folder, forks, and reads the child's standard output until a line
 * "ready" or a deadline; the AT port comes from those lines. AT exchanges share one terminal
 * opened on first use, while a diag exchange opens its own connection. The destructor stops and
 * reaps the child before it removes the folder.
 */
#include "station/factory_sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "fd_util.h"

namespace sim_phone {

namespace {

constexpr int kReadyMs = 40000;

// The first matching line wins: with key "AT port: ", the line "AT port: /dev/pts/3" gives
// "/dev/pts/3".
std::string valueAfter(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines) {
    if (l.compare(0, key.size(), key) == 0) return l.substr(key.size());
  }
  return "";
}

// Waits up to ms for fd to become readable.
bool readable(int fd, long ms) {
  struct pollfd p = {fd, POLLIN, 0};
  // poll takes a negative time-out as no limit, so a deadline already passed must become 0, which
  // still looks once.
  if (ms < 0) ms = 0;
  return retry_eintr([&] { return poll(&p, 1, static_cast<int>(ms)); }) > 0;
}

}  // namespace

factory_sim::factory_sim(std::vector<std::string> args, bool keepLog) {
  // Each phone gets a folder of its own for its socket and log, in the
  // build tree beside the binary: factory-sim refuses a socket the host
  // cannot see, and suites in other sandboxes share that tree.
  std::string dir = FACTORY_SIM_PATH;
  dir = dir.substr(0, dir.rfind('/')) + "/run.XXXXXX";
  // mkdtemp writes the final name over the X's in dir. On failure runDir_ stays empty and pid_
  // stays -1, so the destructor has nothing to stop or remove.
  if (mkdtemp(dir.data()) == nullptr) return;
  runDir_ = dir;
  diagSocket_ = runDir_ + "/diag.sock";
  if (keepLog) logFile_ = runDir_ + "/phone.log";
  std::vector<std::string> argv = {FACTORY_SIM_PATH, "--diag-socket", diagSocket_};
  // The suites' own switch for log lines on standard error reaches the phone too.
  if (getenv("FI_LOG_ECHO") != nullptr) argv.insert(argv.end(), {"--log-level", "V"});
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  // These pointers lead into argv's strings, so argv must not change from here to execv.
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 puts on
  // descriptor 1 does not inherit the flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  unique_fd readEnd(fds[0]);
  unique_fd writeEnd(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    // The child ends in exec or _exit, which close everything opened here.
    dup2(writeEnd.get(), 1);
    if (!logFile_.empty()) {
      const int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (log < 0 || dup2(log, 2) < 0) _exit(127);
    }
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  // With the parent's copy still open, read would never see end of file when the child dies early,
  // and the loop below would sit out its whole deadline.
  writeEnd.reset();
  out_ = std::move(readEnd);
  if (pid_ < 0) return;

  std::string partial;
  const long end = nowMs() + kReadyMs;
  while (!ready_ && readable(out_.get(), end - nowMs())) {
    char buf[512];
    const ssize_t n = retry_eintr([&] { return read(out_.get(), buf, sizeof(buf)); });
    if (n <= 0) break;
    partial.append(buf, static_cast<size_t>(n));
    // One read may hold several lines or part of one: "a\nrea" files "a" and keeps "rea" until the
    // rest arrives.
    for (size_t nl = partial.find('\n'); nl != std::string::npos; nl = partial.find('\n')) {
      banner_.push_back(partial.substr(0, nl));
      partial.erase(0, nl + 1);
      if (banner_.back() == "ready") ready_ = true;
    }
  }
  atPort_ = valueAfter(banner_, "AT port: ");
}

factory_sim::~factory_sim() {
  stop();
  out_.reset();
  if (!logFile_.empty()) unlink(logFile_.c_str());
  if (!runDir_.empty()) {
    unlink(diagSocket_.c_str());  // left behind when the phone had to be killed
    rmdir(runDir_.c_str());
  }
}

std::vector<std::string> factory_sim::logLines() const {
  std::ifstream in(logFile_);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A line still being written is left for the next look.
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    lines.push_back(text.substr(at, nl - at));
  }
  return lines;
}

serial_test::pty_station& factory_sim::atStation() {
  if (port_ == nullptr) port_ = std::make_unique<serial_test::pty_station>(atPort_);
  return *port_;
}

serial_test::pty_station* factory_sim::sendToPort(const std::string& bytes) {
  serial_test::pty_station& port = atStation();
  return port.ok() && port.send(bytes) ? &port : nullptr;
}

std::string factory_sim::at(const std::string& bytes, size_t expect) {
  serial_test::pty_station* port = sendToPort(bytes);
  return port != nullptr ? port->receive(serial_test::kReplyMs, expect) : "";
}

std::string factory_sim::atLine(const std::string& line) {
  serial_test::pty_station* port = sendToPort(line + "\r\n");
  return port != nullptr ? port->receiveFramed() : "";
}

std::string factory_sim::atLineUntil(const std::string& line, const std::string& tail) {
  serial_test::pty_station* port = sendToPort(line + "\r\n");
  return port != nullptr ? port->receiveUntil(tail) : "";
}

namespace {

unique_fd connectTo(const std::string& path) {
  unique_fd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd.ok()) return fd;
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  if (connect(fd.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0) fd.reset();
  return fd;
}

bool sendPacket(int fd, const Packet& p) {
  // MSG_NOSIGNAL turns a peer that has gone into a failed send instead of a SIGPIPE, which by
  // default would end the test process.
  return send(fd, p.data(), p.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(p.size());
}

Packet receivePacket(int fd, int timeoutMs) {
  if (!readable(fd, timeoutMs)) return {};
  Packet reply(65536);
  const ssize_t n = retry_eintr([&] { return recv(fd, reply.data(), reply.size(), 0); });
  reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return reply;
}

}  // namespace

Packet factory_sim::diag(const Packet& req, int timeoutMs) {
  unique_fd fd = connectTo(diagSocket_);
  if (!fd.ok() || !sendPacket(fd.get(), req)) return {};
  return receivePacket(fd.get(), timeoutMs);
}

bool factory_sim::diagUnanswered(const Packet& req) {
  // A code no table holds: error reply 19 with the request after it.
  const Packet probe = {0x01, 0x02, 0x03};
  const Packet probeReply = {0x13, 0x01, 0x02, 0x03};
  unique_fd fd = connectTo(diagSocket_);
  if (!fd.ok() || !sendPacket(fd.get(), req) || !sendPacket(fd.get(), probe)) return false;
  // Both packets must share this connection: a reply to req would be read first and differ from
  // probeReply. A time-out gives an empty packet, which differs too.
  return receivePacket(fd.get(), serial_test::kReplyMs) == probeReply;
}

int factory_sim::stop(int ms) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const long end = nowMs() + ms;
  int status = 0;
  int code = -2;
  for (;;) {
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // An exit status of 3 gives 3; death by a signal, SIGTERM included, gives -1.
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (r < 0 || nowMs() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    usleep(10000);
  }
  // Once reaped, the number may be given to another process; -1 makes a later stop(), such as the
  // destructor's, return before it signals anything.
  pid_ = -1;
  return code;
}

}  // namespace sim_phone
