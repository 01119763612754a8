#pragma once
// A pseudo-terminal pair for the serial tests: the reader opens the slave
// path as its port, the test plays the station on the master end. The
// fixture keeps a slave descriptor of its own so the pair stays up while the
// reader closes and reopens the port.
#include <string>

namespace serial_test {

class pty_station {
 public:
  pty_station();
  ~pty_station();

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }
  int master() const { return master_; }
  int slave() const { return slave_; }

  void send(const std::string& bytes);
  // Bytes that arrive within ms; with `expect` set, returns as soon as that
  // many bytes are in.
  std::string receive(int ms, size_t expect = 0);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// Milliseconds on a monotonic clock.
long nowMs();

}  // namespace serial_test
