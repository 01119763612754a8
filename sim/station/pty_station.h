#pragma once
// The station's end of a serial line for the suites. Made fresh, it is a
// pseudo-terminal pair: the reader opens the slave path as its port, the
// test plays the station on the master end, and a slave descriptor of its
// own keeps the pair up while the reader closes and reopens the port. Made
// on a path, it opens that terminal (a phone's printed AT port) raw.
#include <functional>
#include <string>

#include "common/sim_util.h"
#include "fd_util.h"

namespace serial_test {

// How long a station waits for an answer that is due. Only a missing
// answer waits it out, so it leaves room for a loaded sanitizer build.
constexpr int kReplyMs = 5000;
// How long a station listens to show that no (further) reply comes.
constexpr int kSilenceMs = 300;

class pty_station {
 public:
  pty_station();
  explicit pty_station(const std::string& terminal);
  pty_station(const pty_station&) = delete;
  pty_station& operator=(const pty_station&) = delete;

  bool ok() const { return station_.ok() && (slave_.ok() || slavePath_.empty()); }
  // The phone's end of a fresh pair; empty for an opened terminal.
  const std::string& slavePath() const { return slavePath_; }
  // The fixture's own descriptor of that end, to look at its settings.
  int slave() const { return slave_.get(); }

  // All of `bytes`, in one write where the terminal takes them.
  bool send(const std::string& bytes);
  // Bytes that arrive within ms; with `expect` set, returns as soon as that
  // many bytes are in.
  std::string receive(int ms, size_t expect = 0);
  // Bytes that arrive until they end with `tail`, or ms pass.
  std::string receiveUntil(const std::string& tail, int ms = kReplyMs);
  // Bytes that arrive until they hold a whole framed reply ("\r\n", its
  // text, "\r\n"), or ms pass.
  std::string receiveFramed(int ms = kReplyMs);

 private:
  // Reads for up to ms while `more` says the bytes so far are not all.
  std::string receiveWhile(int ms, const std::function<bool(const std::string&)>& more);

  unique_fd station_;  // the master end, or the opened terminal
  unique_fd slave_;
  std::string slavePath_;
};

// Milliseconds on a monotonic clock.
using sim_util::nowMs;

}  // namespace serial_test
