// factory-sim as a station meets it: started with --app, its printed AT
// port answers a forwarded line, its diag socket answers a packet, and
// SIGTERM ends it cleanly. The station side goes through factory-station.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "station/factory_sim_process.h"

namespace {

// Runs a command to its end: exit status and standard output.
std::pair<int, std::string> run(const std::vector<std::string>& argv) {
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return {-1, ""};
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string out;
  char buf[512];
  for (;;) {
    ssize_t n = read(pipefd[0], buf, sizeof(buf));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(FactorySim, StationRoundTripsOverTheAtPortAndTheDiagSocket) {
  sim_phone::factory_sim sim({"--app"});
  ASSERT_TRUE(sim.ready());
  const std::string port = sim.atPort();
  ASSERT_EQ(port.compare(0, 9, "/dev/pts/"), 0) << port;
  EXPECT_EQ(sim.banner().back(), "ready");
  EXPECT_NE(std::find(sim.banner().begin(), sim.banner().end(),
                      "diag socket: " + sim.diagSocket()),
            sim.banner().end());
  const std::string kDiagSocket = sim.diagSocket();

  // The demo application answers the forwarded case with result 0.
  auto at = run({FACTORY_STATION_PATH, "at", port, "AT+RUNCASE=KEY_TEST"});
  EXPECT_EQ(at.first, 0);
  EXPECT_EQ(at.second, "\\r\\npass\\r\\n\n");

  // A code that no table holds is answered with error reply 19.
  auto diag = run({FACTORY_STATION_PATH, "diag", kDiagSocket, "01 02 03"});
  EXPECT_EQ(diag.first, 0);
  EXPECT_EQ(diag.second, "13 01 02 03\n");

  EXPECT_EQ(sim.stop(), 0);
  EXPECT_NE(access(kDiagSocket.c_str(), F_OK), 0);
}

}  // namespace
