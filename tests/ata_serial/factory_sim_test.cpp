// factory-sim as a station meets it: started with --app, its printed AT
// port answers a forwarded line, its diag socket answers a packet, and
// SIGTERM ends it cleanly. The station side goes through factory-station.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pty_station.h"

namespace {

using serial_test::nowMs;

const char kDiagSocket[] = "/tmp/factory-sim-test.diag";

// A child process with its standard output on a pipe.
struct child {
  pid_t pid = -1;
  int out = -1;
};

child spawn(const std::vector<std::string>& argv) {
  int pipefd[2];
  child c;
  if (pipe2(pipefd, O_CLOEXEC) != 0) return c;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  c.pid = pid;
  c.out = pipefd[0];
  return c;
}

// Output lines until `last` is seen or the time is up.
std::vector<std::string> readLinesUntil(int fd, const std::string& last, int ms) {
  std::vector<std::string> lines;
  std::string partial;
  const long end = nowMs() + ms;
  while (nowMs() < end) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    partial.append(buf, static_cast<size_t>(n));
    for (size_t nl = partial.find('\n'); nl != std::string::npos; nl = partial.find('\n')) {
      lines.push_back(partial.substr(0, nl));
      partial.erase(0, nl + 1);
      if (lines.back() == last) return lines;
    }
  }
  return lines;
}

// Runs a command to its end: exit status and standard output.
std::pair<int, std::string> run(const std::vector<std::string>& argv) {
  child c = spawn(argv);
  std::string out;
  char buf[512];
  for (;;) {
    ssize_t n = read(c.out, buf, sizeof(buf));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(c.out);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

int waitExit(pid_t pid, int ms) {
  const long end = nowMs() + ms;
  while (nowMs() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

std::string valueOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines) {
    if (l.compare(0, key.size(), key) == 0) return l.substr(key.size());
  }
  return "";
}

TEST(FactorySim, StationRoundTripsOverTheAtPortAndTheDiagSocket) {
  child sim = spawn({FACTORY_SIM_PATH, "--app", "--diag-socket", kDiagSocket});
  ASSERT_GT(sim.pid, 0);
  std::vector<std::string> lines = readLinesUntil(sim.out, "ready", 40000);
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back(), "ready");
  const std::string port = valueOf(lines, "AT port: ");
  ASSERT_EQ(port.compare(0, 9, "/dev/pts/"), 0) << port;
  EXPECT_EQ(valueOf(lines, "diag socket: "), kDiagSocket);

  // The demo application answers the forwarded case with result 0.
  auto at = run({FACTORY_STATION_PATH, "at", port, "AT+RUNCASE=KEY_TEST"});
  EXPECT_EQ(at.first, 0);
  EXPECT_EQ(at.second, "\\r\\npass\\r\\n\n");

  // A code that no table holds is answered with error reply 19.
  auto diag = run({FACTORY_STATION_PATH, "diag", kDiagSocket, "01 02 03"});
  EXPECT_EQ(diag.first, 0);
  EXPECT_EQ(diag.second, "13 01 02 03\n");

  kill(sim.pid, SIGTERM);
  EXPECT_EQ(waitExit(sim.pid, 5000), 0);
  close(sim.out);
  EXPECT_NE(access(kDiagSocket, F_OK), 0);
}

}  // namespace
