#pragma once
// The phone's serial gadget port as two pseudo-terminal pairs: the phone
// side's terminal stands behind the configured port path (a link to it),
// and the station side's terminal is what a serial program opens. A relay
// thread copies bytes between the two master ends as they come; what a side
// cannot take yet waits for room.
#include <pthread.h>

#include <atomic>
#include <string>

#include "fd_util.h"

class serial_relay {
 public:
  serial_relay() = default;
  ~serial_relay();

  // Creates both pairs and links portPath to the phone side's terminal;
  // false with a message in error() on failure.
  bool create(const std::string& portPath);
  // Waits until the reader has set up the port, sends a probe line on the
  // phone side and waits for its answer: true once the AT port answers.
  // Call before start().
  bool probe(int timeoutMs);
  // Starts relaying; stop() ends it and waits.
  bool start();
  void stop();

  const std::string& stationPath() const { return stationPath_; }
  const std::string& phonePath() const { return phonePath_; }
  const std::string& error() const { return error_; }

 private:
  // Bytes on their way from one master end to the other.
  struct direction {
    int from;
    int to;
    std::string pending;
  };

  static void* relayMain(void* self);
  void relay();
  bool readerSetUp() const;
  // Poll events of the master that `out` reads from and `in` writes to.
  static short events(const direction& out, const direction& in);
  static void fill(direction* d);
  static void drain(direction* d);

  unique_fd phoneMaster_;
  unique_fd phoneSlave_;  // kept open so the pair stays up while the port is closed
  unique_fd stationMaster_;
  unique_fd stationSlave_;  // the same for stations that come and go
  unique_fd stopFd_;
  std::string phonePath_;
  std::string stationPath_;
  std::string linkPath_;
  std::string error_;
  pthread_t thread_{};
  bool running_ = false;
};
