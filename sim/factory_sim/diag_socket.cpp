#include "factory_sim/diag_socket.h"

#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A station that stops reading its replies holds a worker this long at
// most; then its connection is closed.
constexpr int kSendWaitMs = 5000;

// The cores this process may run on (the profile's /proc and /sys speak
// for the phone, not for the host the workers run on).
size_t workerCount() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int n = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  return static_cast<size_t>(std::max(n, 2));
}

bool sendReply(int fd, const std::vector<unsigned char>& reply) {
  for (;;) {
    if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return true;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return false;
    struct pollfd p = {fd, POLLOUT, 0};
    if (retry_eintr([&] { return poll(&p, 1, kSendWaitMs); }) <= 0) return false;
  }
}

}  // namespace

diag_socket::~diag_socket() {
  stop();
  if (!path_.empty()) unlink(path_.c_str());
}

bool diag_socket::start(const std::string& path) {
  struct sockaddr_un addr;
  memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
    error_ = "diag socket path empty or too long: " + path;
    return false;
  }
  memcpy(addr.sun_path, path.data(), path.size());
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error_ = path + " exists and is no socket";
      return false;
    }
    unlink(path.c_str());
  }
  // Non-blocking: a worker accepts until the backlog is empty. The backlog
  // is the system's largest, since a station that connects with a timeout
  // set (a non-blocking connect) is refused, not queued, once it is full.
  listenFd_.reset(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listenFd_.ok() ||
      bind(listenFd_.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(listenFd_.get(), SOMAXCONN) != 0) {
    error_ = "diag socket " + path + ": " + strerror(errno);
    return false;
  }
  path_ = path;
  epollFd_.reset(epoll_create1(EPOLL_CLOEXEC));
  stopFd_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  // The stop event stays readable, so every worker sees it.
  struct epoll_event stopEvent = {};
  stopEvent.events = EPOLLIN;
  stopEvent.data.ptr = &stopFd_;
  if (!epollFd_.ok() || !stopFd_.ok() ||
      epoll_ctl(epollFd_.get(), EPOLL_CTL_ADD, stopFd_.get(), &stopEvent) != 0 ||
      !watch(listenFd_.get(), &listenFd_, EPOLL_CTL_ADD)) {
    error_ = std::string("diag socket: epoll: ") + strerror(errno);
    return false;
  }
  for (size_t i = workerCount(); i > 0; i--) workers_.emplace_back([this] { work(); });
  return true;
}

void diag_socket::stop() {
  if (workers_.empty()) return;
  const uint64_t one = 1;
  write_fully(stopFd_.get(), &one, sizeof(one));
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  for (connection* c : connections_) delete c;
  connections_.clear();
}

// Each descriptor is armed for one event at a time: the worker that takes
// it has the connection alone until it arms it again, so a connection's
// requests are answered one after another.
bool diag_socket::watch(int fd, void* owner, int op) {
  struct epoll_event ev = {};
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  ev.data.ptr = owner;
  return epoll_ctl(epollFd_.get(), op, fd, &ev) == 0;
}

void diag_socket::work() {
  std::vector<unsigned char> request(kMaxPacket);
  std::vector<unsigned char> reply;
  for (;;) {
    struct epoll_event ev;
    const int n = epoll_wait(epollFd_.get(), &ev, 1, -1);
    if (n < 0 && errno != EINTR) return;
    if (n <= 0) continue;
    if (ev.data.ptr == &stopFd_) return;
    if (ev.data.ptr == &listenFd_) {
      acceptAll();
      continue;
    }
    auto* c = static_cast<connection*>(ev.data.ptr);
    {
      std::lock_guard<std::mutex> hold(c->mu);
      const int fd = c->fd.get();
      if (serveOne(fd, ev.events, &request, &reply) && watch(fd, c, EPOLL_CTL_MOD)) continue;
    }
    closeConnection(c);  // no longer armed: no other worker can take it
  }
}

void diag_socket::acceptAll() {
  for (;;) {
    const int fd = accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The backlog waits until a connection closes and gives its
        // descriptor back; watching now would wake the workers in a loop.
        std::lock_guard<std::mutex> hold(mu_);
        acceptPaused_ = true;
        return;
      }
      break;  // EAGAIN: the backlog is empty
    }
    auto* c = new connection;
    c->fd.reset(fd);
    {
      std::lock_guard<std::mutex> hold(mu_);
      connections_.insert(c);
    }
    if (!watch(fd, c, EPOLL_CTL_ADD)) closeConnection(c);
  }
  watch(listenFd_.get(), &listenFd_, EPOLL_CTL_MOD);
}

void diag_socket::closeConnection(connection* c) {
  std::lock_guard<std::mutex> hold(mu_);
  connections_.erase(c);
  delete c;
  if (acceptPaused_) {
    acceptPaused_ = false;
    watch(listenFd_.get(), &listenFd_, EPOLL_CTL_MOD);
  }
}

bool diag_socket::serveOne(int fd, uint32_t events, std::vector<unsigned char>* request,
                           std::vector<unsigned char>* reply) {
  const ssize_t got = recv(fd, request->data(), request->size(), MSG_TRUNC | MSG_DONTWAIT);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  // A message of no bytes reads the same as the peer's close; only the
  // hang-up tells them apart. The empty message is ignored.
  if (got == 0) return (events & (EPOLLHUP | EPOLLRDHUP)) == 0;
  // A packet larger than the buffer arrives cut; it is refused, not answered cut.
  if (static_cast<size_t>(got) > request->size()) return true;
  const std::vector<unsigned char> packet(request->begin(), request->begin() + got);
  reply->clear();
  if (!answer_ || !answer_(packet, reply) || reply->size() > kMaxPacket) return true;
  return sendReply(fd, *reply);
}
