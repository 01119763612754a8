#pragma once
// The diag port of the simulated phone on a Unix domain socket of type
// SOCK_SEQPACKET: one raw request packet per message in, one raw reply
// packet per message out. Each connection is served on a thread of its own.
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fd_util.h"

class diag_socket {
 public:
  // Answers one request; false for no reply.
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
  static void* acceptMain(void* self);
  void acceptLoop();
  void serve(int fd, int stopFd);

  handler answer_;
  unique_fd listenFd_;
  // Shared with the connection threads, which poll it until they end.
  std::shared_ptr<unique_fd> stopFd_;
  std::string path_;
  std::string error_;
  pthread_t thread_{};
  bool running_ = false;
};
