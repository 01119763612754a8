// A factory command as a station sends it to factory-sim's diag socket: one
// request packet in, the dispatcher's refusal with its error number out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "diag_packets.h"

namespace {

using diag_test::errorReply;
using diag_test::facRequest;
using diag_test::Packet;
using diag_test::withError;

const char kSocket[] = "/tmp/ata-qcom-factory-sim.diag";

struct Sim {
  pid_t pid = -1;
  int out = -1;
  ~Sim() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    if (out >= 0) close(out);
  }
};

bool startSim(Sim* sim) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    execl(FACTORY_SIM_PATH, FACTORY_SIM_PATH, "--diag-socket", kSocket, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  sim->pid = pid;
  sim->out = fds[0];
  // Wait for "ready" on its standard output.
  std::string seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (std::chrono::steady_clock::now() < end) {
    struct pollfd p = {sim->out, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = read(sim->out, buf, sizeof(buf));
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find("ready\n") != std::string::npos) return true;
  }
  return false;
}

// One packet over a fresh connection; the reply, or nothing after 5 s.
Packet exchange(const Packet& req) {
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, kSocket, sizeof(addr.sun_path) - 1);
  Packet reply;
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) == 0 &&
      send(fd, req.data(), req.size(), 0) == static_cast<ssize_t>(req.size())) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 5000) == 1) {
      reply.resize(65536);
      const ssize_t n = recv(fd, reply.data(), reply.size(), 0);
      reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
  }
  close(fd);
  return reply;
}

TEST(FactorySimDiag, RefusedGroupComesBackWithItsNumber) {
  Sim sim;
  ASSERT_TRUE(startSim(&sim));
  const Packet req = facRequest(5, 0);
  EXPECT_EQ(errorReply(19, withError(req, 11)), exchange(req));
}

}  // namespace
