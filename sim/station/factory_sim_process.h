#pragma once
// factory-sim as a station meets it, for the suites that test end to end: the
// simulated phone started inside the test's sandbox, its printed AT port and
// diag socket, one AT exchange or one diag packet at a time.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fd_util.h"
#include "station/pty_station.h"

namespace sim_phone {

using Packet = std::vector<uint8_t>;

class factory_sim {
 public:
  // Starts factory-sim with `args` and its own diag socket, and waits up to
  // 40 s for "ready"; ready() tells whether it came. With `keepLog`, its
  // standard error (the phone's log lines) goes to logFile() instead.
  explicit factory_sim(std::vector<std::string> args = {"--app"}, bool keepLog = false);
  ~factory_sim();
  factory_sim(const factory_sim&) = delete;
  factory_sim& operator=(const factory_sim&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  // Lines it printed up to "ready".
  const std::vector<std::string>& banner() const { return banner_; }
  const std::string& atPort() const { return atPort_; }
  const std::string& diagSocket() const { return diagSocket_; }
  const std::string& logFile() const { return logFile_; }
  // The whole lines written to logFile() so far.
  std::vector<std::string> logLines() const;

  // Writes `bytes` to the AT port as they are and returns what the phone
  // answers: the bytes that arrive until `expect` of them are in (the caller
  // compares them with the answer it expects), or kReplyMs pass.
  std::string at(const std::string& bytes, size_t expect);
  // One AT line: `line` and "\r\n".
  std::string atLine(const std::string& line, size_t expect) { return at(line + "\r\n", expect); }
  // One AT line whose answer is framed ("\r\npass\r\n"): read until the frame
  // is whole.
  std::string atLine(const std::string& line);
  // One AT line whose answer is known by its end only (a size's "G").
  std::string atLineUntil(const std::string& line, const std::string& tail);
  // The AT port (opened on first use), for stations that pace their own
  // writes and reads.
  serial_test::pty_station& atStation();
  // One request over a fresh connection to the diag socket; the reply, or
  // empty after `timeoutMs`.
  Packet diag(const Packet& req, int timeoutMs = serial_test::kReplyMs);
  // True when `req` gets no reply. The phone answers the packets of one
  // connection in turn, so when a packet that is always answered, sent
  // after `req`, has its reply come first, none came for `req`.
  bool diagUnanswered(const Packet& req);

  // SIGTERM, then its exit status (-2 when it had to be killed after `ms`).
  int stop(int ms = 5000);

 private:
  // The AT port once `bytes` went out on it; nullptr when they did not.
  serial_test::pty_station* sendToPort(const std::string& bytes);

  pid_t pid_ = -1;
  unique_fd out_;  // the read end of its standard output
  std::unique_ptr<serial_test::pty_station> port_;
  bool ready_ = false;
  std::vector<std::string> banner_;
  std::string atPort_;
  std::string runDir_;
  std::string diagSocket_;
  std::string logFile_;
};

using serial_test::nowMs;

}  // namespace sim_phone
