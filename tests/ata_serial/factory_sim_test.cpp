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

#include "control/property_control.h"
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

TEST(FactorySim, ReadyAsSoonAsThePortIsOpen) {
  const long started = sim_phone::nowMs();
  sim_phone::factory_sim sim({"--app"});
  const long took = sim_phone::nowMs() - started;
  ASSERT_TRUE(sim.ready());
  // The first probe is answered; nothing of it reaches the station.
  EXPECT_LT(took, 1500);
  EXPECT_EQ(sim.atLine("AT+RUNCASE=KEY_TEST"), "\r\npass\r\n");
}

// 64 KiB written at once, more than the terminals hold, all reach the
// reader: sixteen frames of 4000 bytes, each answered as written.
TEST(FactorySim, StationBytesAreNeverDropped) {
  // The frame worker logs every payload byte; not wanted here.
  sim_props::set("persist.vendor.factory.log.level", "4");
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  std::string burst;
  for (int i = 0; i < 16; i++) {
    burst += std::string("\x4B\x0B\xFD\x00\x01\x01", 6);
    burst += static_cast<char>(i);
    burst += std::string("\x00\x00\x00\x00\x00\x00\x00", 7);
    burst += std::string(4096 - 17, static_cast<char>('a' + i));
    burst += std::string("\x0A\x0D\x7E", 3);
  }
  ASSERT_EQ(burst.size(), 65536u);
  std::string expected;
  for (int i = 0; i < 16; i++) expected += std::string("\x4B\x0B\xFD\x00\x00\x0A\x0D\x7E", 8);
  EXPECT_EQ(sim.at(burst, 1500, 10000), expected);
  sim_props::clear("persist.vendor.factory.log.level");
}

}  // namespace
