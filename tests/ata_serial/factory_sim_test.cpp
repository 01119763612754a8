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

  // The test application passes the forwarded case its table knows.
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

// The test application of --app answers what the profile's table
// (/app.json) knows and fails the rest, so a station's typo shows.
TEST(FactorySim, TestApplicationAnswersOnlyWhatItsTableKnows) {
  sim_phone::factory_sim sim({"--app"});
  ASSERT_TRUE(sim.ready());
  const struct Case {
    const char* line;
    const char* answer;
  } kCases[] = {
      {"AT+RUNCASE=KEY_TEST", "\r\npass\r\n"},
      {"AT+RUNCASE=KEY_TEZT", "\r\nfail\r\n"},    // not in the table
      {"AT+RUNCASE=NFC_TEST", "\r\nfail\r\n"},    // in the table with the verdict fail
      {"AT+RUNCASE=key_test", "\r\nfail\r\n"},    // cases are compared exactly
      {"AT+QUERY=imei1", "864512040001234"},
      {"AT+QUERY=batery,capacity", "\r\nfail\r\n"},
      {"AT+QUERY=imei1,extra", "\r\nfail\r\n"},  // a word is known with its items
  };
  for (const Case& c : kCases) EXPECT_EQ(sim.atLine(c.line), c.answer) << c.line;
}

TEST(FactorySim, TestApplicationWithoutItsTableIsRefused) {
  ASSERT_EQ(unlink("/app.json"), 0);
  sim_phone::factory_sim sim({"--app"}, true);
  EXPECT_FALSE(sim.ready());
  EXPECT_EQ(sim.stop(), 1);
  const std::vector<std::string> log = sim.logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "factory-sim: --app: /app.json: cannot be read"),
            log.end());
}

// Bytes of a read as the reader logs them ("ret_val:N" per read), summed
// over the reads that follow the log line holding `after`.
size_t bytesReadAfter(const std::vector<std::string>& log, const std::string& after) {
  const std::string kRead = "read_a_line(): ret_val:";
  size_t total = 0;
  bool counting = false;
  for (const std::string& line : log) {
    if (!counting) {
      counting = line.find(after) != std::string::npos;
      continue;
    }
    const size_t at = line.find(kRead);
    if (at != std::string::npos) total += std::stoul(line.substr(at + kRead.size()));
  }
  return total;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes what arrives on the port until it ends with `tail`; false when that
// does not come within `ms`.
bool receiveUntil(serial_test::pty_station& port, const std::string& tail, int ms) {
  std::string got;
  for (const long end = sim_phone::nowMs() + ms; !endsWith(got, tail);) {
    if (sim_phone::nowMs() >= end) return false;
    got += port.receive(50);
  }
  return true;
}

std::string customNvFrame(char op, char id, const std::string& size, const std::string& data) {
  return std::string("\x4B\x0B\xFD\x00", 4) + op + '\x01' + id + std::string(5, '\0') + size +
         data + "\x0A\x0D\x7E";
}

// 64 KiB written at once, more than the terminals hold, all reach the
// reader. Counted from the reader's own log of each read, so how the bytes
// are cut into reads, and whether a frame's parts come close enough to be
// joined, does not matter.
TEST(FactorySim, StationBytesAreNeverDropped) {
  // "ret_val" is an info line; the frame worker's per-byte lines come too.
  sim_props::set("persist.vendor.factory.log.level", "3");
  sim_phone::factory_sim sim(std::vector<std::string>{}, true);
  ASSERT_TRUE(sim.ready());
  serial_test::pty_station& port = sim.atStation();
  ASSERT_TRUE(port.ok());

  // The reads of the burst are those after this line's; its answer shows
  // the reader has read it (and any late probe) before the burst comes.
  ASSERT_TRUE(port.send("mark\r\n"));
  ASSERT_TRUE(receiveUntil(port, "\r\nNOT AT COMMAND\r\n", 10000));

  std::string burst;
  for (int i = 0; i < 16; i++) {
    burst += customNvFrame('\x01', static_cast<char>(i), std::string(2, '\0'),
                           std::string(4096 - 17, static_cast<char>('a' + i)));
  }
  ASSERT_EQ(burst.size(), 65536u);
  ASSERT_TRUE(port.send(burst));
  size_t received = 0;
  const long end = sim_phone::nowMs() + 60000;
  while (received < burst.size() && sim_phone::nowMs() < end) {
    port.receive(50);  // the replies, as a station takes them
    received = bytesReadAfter(sim.logLines(), "NOT AT COMMAND:mark");
  }
  EXPECT_EQ(received, burst.size());

  // Once the reader has read everything, a short write lands in one read, so
  // these frames need no joining: a write and its read-back, answered after
  // whatever replies the burst left.
  const std::string written = "relay";
  ASSERT_TRUE(port.send(customNvFrame('\x01', '\x40', std::string(2, '\0'), written) +
                        customNvFrame('\x00', '\x40', std::string("\x05\x00", 2), "")));
  const std::string expected = std::string("\x4B\x0B\xFD\x00\x00\x0A\x0D\x7E", 8) +
                               std::string("\x4B\x0B\xFD\x00\x00", 5) + written +
                               std::string("\x00\x0A\x0D\x7E", 4);
  EXPECT_TRUE(receiveUntil(port, expected, 10000));
  sim_props::clear("persist.vendor.factory.log.level");
}

}  // namespace
