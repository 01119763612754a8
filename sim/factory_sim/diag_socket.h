#pragma once
// The diag port of the simulated phone on a Unix domain socket of type
// SOCK_SEQPACKET: one raw request packet per message in, one raw reply
// packet per message out. Connections wait in one epoll set, so an idle
// one costs a descriptor; a fixed set of workers (one per core) answers
// them, each connection's requests in turn and in order.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "fd_util.h"

class diag_socket {
 public:
  // Answers one request; false for no reply. Called on several workers at
  // once, for different connections.
  using handler = std::function<bool(const std::vector<unsigned char>& request,
                                     std::vector<unsigned char>* reply)>;
  // Largest request or reply packet carried.
  static constexpr size_t kMaxPacket = 65536;

  explicit diag_socket(handler answer) : answer_(std::move(answer)) {}
  ~diag_socket();

  // Binds and listens at path (a stale socket file is replaced); false with
  // a message in error() on failure.
  bool start(const std::string& path);
  void stop();

  const std::string& error() const { return error_; }

 private:
  // A station's connection. A worker holds its lock from the event it
  // takes to the moment it arms the descriptor again, so the next worker
  // that takes it follows on from the last.
  struct connection {
    std::mutex mu;
    unique_fd fd;
  };

  void work();
  void acceptAll();
  // One request of `fd` answered; false once the connection is done.
  bool serveOne(int fd, uint32_t events, std::vector<unsigned char>* request,
                std::vector<unsigned char>* reply);
  bool watch(int fd, void* owner, int op);
  void closeConnection(connection* c);

  handler answer_;
  unique_fd listenFd_;
  unique_fd epollFd_;
  unique_fd stopFd_;
  std::vector<std::thread> workers_;
  std::mutex mu_;  // the open connections
  std::unordered_set<connection*> connections_;
  bool acceptPaused_ = false;  // out of descriptors: until one closes
  std::string path_;
  std::string error_;
};
