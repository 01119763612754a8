#include "factory_sim/diag_socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "factory_sim/wake_fd.h"
#include "utils/detached_thread.h"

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
  listenFd_.reset(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!listenFd_.ok() ||
      bind(listenFd_.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(listenFd_.get(), 8) != 0) {
    error_ = "diag socket " + path + ": " + strerror(errno);
    return false;
  }
  path_ = path;
  stopFd_ = std::make_shared<unique_fd>(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stopFd_->ok()) {
    error_ = std::string("eventfd: ") + strerror(errno);
    return false;
  }
  running_ = pthread_create(&thread_, nullptr, &diag_socket::acceptMain, this) == 0;
  if (!running_) error_ = "no thread for the diag socket";
  return running_;
}

void diag_socket::stop() {
  if (!running_) return;
  wakeAndJoin(stopFd_->get(), thread_);
  running_ = false;
}

void* diag_socket::acceptMain(void* self) {
  static_cast<diag_socket*>(self)->acceptLoop();
  return nullptr;
}

void diag_socket::acceptLoop() {
  for (;;) {
    struct pollfd fds[2] = {{listenFd_.get(), POLLIN, 0}, {stopFd_->get(), POLLIN, 0}};
    int n = poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    auto fd = std::make_shared<unique_fd>(accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd->ok()) continue;
    // The connection's thread owns its descriptor; a thread not started closes it here.
    start_detached([this, fd, stop = stopFd_] { serve(fd->get(), stop->get()); });
  }
}

void diag_socket::serve(int fd, int stopFd) {
  std::vector<unsigned char> request(kMaxPacket);
  std::vector<unsigned char> reply;
  for (;;) {
    struct pollfd fds[2] = {{fd, POLLIN | POLLRDHUP, 0}, {stopFd, POLLIN, 0}};
    int n = poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    ssize_t got = recv(fd, request.data(), request.size(), MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return;
    if (got == 0) {
      // A message of no bytes reads the same as the peer's close; only the
      // hang-up tells them apart. The empty message is ignored.
      if ((fds[0].revents & (POLLHUP | POLLRDHUP)) != 0) return;
      continue;
    }
    // A packet larger than the buffer arrives cut; it is refused, not answered cut.
    if (static_cast<size_t>(got) > request.size()) continue;
    std::vector<unsigned char> packet(request.begin(), request.begin() + got);
    reply.clear();
    if (!answer_ || !answer_(packet, &reply) || reply.size() > kMaxPacket) continue;
    const ssize_t sent =
        retry_eintr([&] { return send(fd, reply.data(), reply.size(), MSG_NOSIGNAL); });
    if (sent < 0) return;
  }
}
