// factory-sim as a station meets it: started with --app, its printed AT
// port answers a forwarded line, its diag socket answers a packet, and
// SIGTERM ends it cleanly. The station side goes through factory-station.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "control/property_control.h"
#include "station/factory_sim_process.h"
#include "support/long_data.h"
#include "support/property_writer.h"

namespace {

// What a file descriptor gives until its end.
std::string readAll(int fd) {
  std::string out;
  char buf[512];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Runs a command to its end: exit status and standard output; its standard
// error into `err` when given.
std::pair<int, std::string> run(const std::vector<std::string>& argv, std::string* err = nullptr) {
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return {-1, ""};
  char errPath[] = "/tmp/run-stderr.XXXXXX";
  const int errFd = err != nullptr ? mkostemp(errPath, O_CLOEXEC) : -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    if (errFd >= 0) dup2(errFd, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  const std::string out = readAll(pipefd[0]);
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (errFd >= 0) {
    lseek(errFd, 0, SEEK_SET);
    *err = readAll(errFd);
    close(errFd);
    unlink(errPath);
  }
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
  const std::string kPass = "\r\npass\r\n";
  EXPECT_EQ(sim.atLine("AT+RUNCASE=KEY_TEST", kPass.size()), kPass);
  EXPECT_EQ(sim.atStation().receive(serial_test::kSilenceMs), "");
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

// The table is what a station's verdicts rest on: one that is not strict JSON
// (comments aside) or names what the application does not know stops the
// start with its place, instead of being kept up to the error.
TEST(FactorySim, TestApplicationTableWithAnErrorIsRefusedWithItsPlace) {
  const struct Case {
    const char* table;
    const char* refusal;  // after "factory-sim: --app: /app.json: "
  } kCases[] = {
      {"{\n  \"runcase\": {\"KEY_TEST\": \"pass\"}\n  \"words\": {}\n}\n",
       "line 3, column 3: Missing ',' or '}' in object declaration"},
      {"{\n  \"runcase\": {\"KEY_TEST\": \"pass\"}\n}\n}\n",
       "line 4, column 1: Extra non-whitespace after JSON value."},
      {"{\"runcase\": {\"KEY_TEST\": \"pass\", \"KEY_TEST\": \"fail\"}}",
       "line 1, column 34: Duplicate key: 'KEY_TEST'"},
      {"{\n  // a comment\n  \"runcases\": {\"KEY_TEST\": \"pass\"}\n}",
       "line 3, column 15: unknown key \"runcases\" (the table knows \"runcase\" and \"words\")"},
      {"{\"runcase\": {\"KEY_TEST\": \"passed\"}}",
       "line 1, column 26: run case \"KEY_TEST\": the verdict must be \"pass\" or \"fail\""},
      {"{\"runcase\": {\"KEY_TEST\": 0}}",
       "line 1, column 26: run case \"KEY_TEST\": the verdict must be \"pass\" or \"fail\""},
      {"{\"words\": [\"imei1\"]}", "line 1, column 11: \"words\" is not an object"},
      {"{\"words\": {\"imei1\": 864512040001234}}",
       "line 1, column 21: word \"imei1\": the answer must be text"},
  };
  for (const Case& c : kCases) {
    {
      std::ofstream table("/app.json", std::ios::trunc);
      table << c.table;
    }
    sim_phone::factory_sim sim({"--app"}, true);
    EXPECT_FALSE(sim.ready()) << c.table;
    EXPECT_EQ(sim.stop(), 1) << c.table;
    const std::vector<std::string> log = sim.logLines();
    const std::string expected = std::string("factory-sim: --app: /app.json: ") + c.refusal;
    EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end())
        << c.table << "\nexpected: " << expected << "\nlog: " << (log.empty() ? "" : log.back());
  }
}

// The phone reads the log level for every log line: a writer of it killed
// between its two serial stores leaves the phone answering AT and diag.
TEST(FactorySim, AnswersWhenTheLogLevelsWriterDiedMidway) {
  sim_phone::factory_sim sim({"--app"});
  ASSERT_TRUE(sim.ready());
  ASSERT_TRUE(property_writer::killed("persist.vendor.factory.log.level", "5"));
  const long started = sim_phone::nowMs();
  EXPECT_EQ(sim.atLine("AT+RUNCASE=KEY_TEST"), "\r\npass\r\n");
  // ROM size (0/0), a row whose handler logs: 128 GB, success.
  sim_phone::Packet romSize{0x4b, 0x0b, 0xfb, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  sim_phone::Packet reply(romSize.begin(), romSize.end() - 1);
  reply.insert(reply.end(), {0x80, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(sim.diag(romSize), reply);
  EXPECT_LT(sim_phone::nowMs() - started, 1000);
  EXPECT_EQ(sim.stop(), 0);
}

// The default profile configures what the phone's classes read: a healthy
// start logs only the two errors no profile can avoid on a host.
TEST(FactorySim, HealthyStartLogsOnlyTheErrorsAHostCannotAvoid) {
  sim_phone::factory_sim sim({"--app"}, true);
  ASSERT_TRUE(sim.ready());
  // The CID table describes the flash; a pseudo-terminal has no modem lines.
  const char* const kExpected[] = {
      "flash_name config err.",
      "initTermIO - Error during ioctl when initTermIO, code: 25",
  };
  std::vector<std::string> errors;
  for (const std::string& line : sim.logLines()) {
    if (line.compare(0, 2, "E/") == 0) errors.push_back(line);
  }
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  for (size_t i = 0; i < errors.size(); i++) {
    EXPECT_NE(errors[i].find(kExpected[i]), std::string::npos) << errors[i];
  }
}

// A wrong option is named before the usage.
TEST(FactorySim, HelpAndWrongOptionsAnswerTheUsage) {
  const struct Case {
    std::vector<std::string> argv;
    int status;
    bool usageOnStdout;
    const char* says;  // first line on standard error
  } kCases[] = {
      {{FACTORY_SIM_PATH, "--help"}, 0, true, ""},
      {{FACTORY_SIM_PATH, "--ap"}, 2, false, "factory-sim: unknown option --ap\n"},
      {{FACTORY_SIM_PATH, "--at-link"}, 2, false, "factory-sim: --at-link needs a path\n"},
      {{FACTORY_STATION_PATH, "--help"}, 0, true, ""},
      {{FACTORY_STATION_PATH, "--timout", "5", "at", "p", "AT"},
       2,
       false,
       "factory-station: unknown option --timout\n"},
      {{FACTORY_STATION_PATH, "--timeout", "3601", "at", "p", "AT"},
       2,
       false,
       "factory-station: --timeout takes whole seconds from 1 to 3600, not '3601'\n"},
      {{FACTORY_STATION_PATH, "--expect", "\\q", "at", "p", "AT"},
       2,
       false,
       "factory-station: --expect \\q: not a reply as at prints it\n"},
      {{FACTORY_STATION_PATH, "--expect", "13 0", "diag", "p", "01"},
       2,
       false,
       "factory-station: --expect 13 0: not a reply as diag prints it\n"},
      {{FACTORY_SIM_PATH, "--log-level", "X"},
       2,
       false,
       "factory-sim: --log-level needs one of V D I W E\n"},
      {{FACTORY_SIM_PATH, "--log-level"}, 2, false, "factory-sim: --log-level needs one of V D I W E\n"},
  };
  for (const Case& c : kCases) {
    std::string err;
    const auto got = run(c.argv, &err);
    EXPECT_EQ(got.first, c.status) << c.argv[1];
    EXPECT_EQ(got.second.compare(0, 6, "usage:") == 0, c.usageOnStdout) << got.second;
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.says) << c.argv[1];
  }
}

// --expect takes the reply as factory-station prints it: the exit status
// says whether that reply came, so a station script needs no comparison of
// its own.
TEST(FactoryStation, ExpectPassesOnlyThatReply) {
  sim_phone::factory_sim sim({"--app"});
  ASSERT_TRUE(sim.ready());
  const std::string port = sim.atPort();
  const std::string diag = sim.diagSocket();
  const std::string kPass = "\\r\\npass\\r\\n";
  const struct Case {
    std::vector<std::string> argv;
    int status;
    std::string printed;
    std::string says;  // on standard error
  } kCases[] = {
      {{"--expect", kPass, "at", port, "AT+RUNCASE=KEY_TEST"}, 0, kPass, ""},
      {{"--expect", "\\x0d\\x0apass\\r\\n", "at", port, "AT+RUNCASE=KEY_TEST"}, 0, kPass, ""},
      {{"--expect", kPass, "at", port, "AT+RUNCASE=NFC_TEST"},
       1,
       "\\r\\nfail\\r\\n",
       "factory-station: expected \\r\\npass\\r\\n"},
      {{"--expect", "\\r\\npass", "at", port, "AT+RUNCASE=KEY_TEST"},
       1,
       kPass,
       "factory-station: expected \\r\\npass"},
      // A command the phone leaves unanswered.
      {{"--timeout", "1", "--expect", kPass, "at", port, "AT+CSQ"},
       1,
       "",
       "factory-station: no reply"},
      {{"--expect", "13 01 02 03", "diag", diag, "01 02 03"}, 0, "13 01 02 03", ""},
      {{"--expect", "130102 03", "diag", diag, "01 02 03"}, 0, "13 01 02 03", ""},
      {{"--expect", "13 01 02", "diag", diag, "01 02 03"},
       1,
       "13 01 02 03",
       "factory-station: expected 13 01 02"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> argv = {FACTORY_STATION_PATH};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    std::string err;
    const auto got = run(argv, &err);
    SCOPED_TRACE(c.argv[c.argv.size() - 4] + " " + c.argv.back());
    EXPECT_EQ(got.first, c.status);
    EXPECT_EQ(got.second, c.printed.empty() ? "" : c.printed + "\n");
    EXPECT_EQ(err, c.says.empty() ? "" : c.says + "\n");
  }
  EXPECT_EQ(sim.stop(), 0);
}

// What a phone that ended leaves behind (an AT link to a terminal that is
// gone, a socket nobody accepts on) is named as no phone, with the way to
// start one.
TEST(FactoryStation, WhatAnEndedPhoneLeftSaysNoPhoneAnswers) {
  char dir[] = "/tmp/ended-phone.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string link = std::string(dir) + "/at-port";
  const std::string socketPath = std::string(dir) + "/diag.sock";
  ASSERT_EQ(symlink("/dev/pts/no-such-terminal", link.c_str()), 0);
  {
    // Bound and closed: the file stays, nobody accepts on it.
    unique_fd s(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof(addr.sun_path));
    memcpy(addr.sun_path, socketPath.data(), socketPath.size());
    ASSERT_EQ(bind(s.get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)), 0)
        << strerror(errno);
  }
  const struct Case {
    const char* command;
    std::string path;
    const char* request;
  } kCases[] = {
      {"at", link, "AT+QUERY=VERSION"},
      {"diag", socketPath, "01 02 03"},
  };
  for (const Case& c : kCases) {
    std::string err;
    const auto got = run({FACTORY_STATION_PATH, c.command, c.path, c.request}, &err);
    EXPECT_EQ(got.first, 2) << c.command;
    EXPECT_EQ(got.second, "") << c.command;
    EXPECT_EQ(err, "factory-station: no phone answers at " + c.path + " (start scripts/sim)\n");
  }
  unlink(link.c_str());
  unlink(socketPath.c_str());
  rmdir(dir);
}

// Each refusal comes before the phone starts: no "ready", exit status 1, one
// line saying why.
TEST(FactorySim, RefusesToActOnTheHostOrOnAnotherPhone) {
  sim_phone::factory_sim first(std::vector<std::string>{});
  ASSERT_TRUE(first.ready());
  const std::string dir = first.diagSocket().substr(0, first.diagSocket().rfind('/'));
  const std::string liveLink = dir + "/at-port";
  const std::string staleLink = dir + "/old-at-port";
  ASSERT_EQ(symlink(first.atPort().c_str(), liveLink.c_str()), 0);
  ASSERT_EQ(symlink("/dev/pts/no-such-terminal", staleLink.c_str()), 0);
  const struct Case {
    const char* why;
    std::vector<std::string> argv;
  } kCases[] = {
      {"outside the sandbox", {"/usr/bin/env", "-u", "SIM_ROOT", FACTORY_SIM_PATH}},
      {"socket of a running phone", {FACTORY_SIM_PATH, "--diag-socket", first.diagSocket()}},
      {"AT link of a running phone",
       {FACTORY_SIM_PATH, "--at-link", liveLink, "--diag-socket", dir + "/second.sock"}},
      {"socket the host cannot see", {FACTORY_SIM_PATH, "--diag-socket", "/tmp/phone.sock"}},
      {"AT link the host cannot see",
       {FACTORY_SIM_PATH, "--at-link", "/dev/shm/at-port"}},
      {"root link the host cannot see", {FACTORY_SIM_PATH, "--root-link", "/tmp/phone-root"}},
      {"transcript the host cannot see", {FACTORY_SIM_PATH, "--log", "/tmp/phone.log"}},
      {"transcript in no folder", {FACTORY_SIM_PATH, "--log", dir + "/none/phone.log"}},
  };
  for (const Case& c : kCases) {
    const auto got = run(c.argv);
    EXPECT_EQ(got.first, 1) << c.why;
    EXPECT_EQ(got.second, "") << c.why;  // never "ready"
  }
  // The first phone keeps both.
  EXPECT_EQ(first.atLine("AT+QUERY=VERSION"), "P1_V1.0.0_20261201");
  EXPECT_EQ(first.diag({0x01, 0x02, 0x03}), (sim_phone::Packet{0x13, 0x01, 0x02, 0x03}));
  char target[64] = {};
  EXPECT_GT(readlink(liveLink.c_str(), target, sizeof(target) - 1), 0);
  EXPECT_EQ(target, first.atPort());
  EXPECT_EQ(first.stop(), 0);
  unlink(liveLink.c_str());

  // A link whose phone has ended is taken over.
  sim_phone::factory_sim next({"--at-link", staleLink});
  ASSERT_TRUE(next.ready());
  memset(target, 0, sizeof(target));
  EXPECT_GT(readlink(staleLink.c_str(), target, sizeof(target) - 1), 0);
  EXPECT_EQ(target, next.atPort());
  EXPECT_EQ(next.stop(), 0);
}

std::string linkTarget(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), target, sizeof(target));
  return n < 0 ? "" : std::string(target, static_cast<size_t>(n));
}

// --root-link names the phone's root as the banner does, while the phone
// runs: scripts need not read the banner. A link another phone has taken
// over since is left to that phone.
TEST(FactorySim, RootLinkLeadsToThePhoneWhileItRuns) {
  std::string dir = FACTORY_SIM_PATH;
  dir = dir.substr(0, dir.rfind('/')) + "/root-link.XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string link = dir + "/phone-root";
  const std::string root = getenv("SIM_PHONE_ROOT");
  {
    sim_phone::factory_sim sim({"--root-link", link});
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(sim.banner().front(), "phone root: " + root);
    EXPECT_EQ(linkTarget(link), root);
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_EQ(linkTarget(link), "");
  }
  {
    sim_phone::factory_sim sim({"--root-link", link});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink("/proc/1/root/another-phone", link.c_str()), 0);
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_EQ(linkTarget(link), "/proc/1/root/another-phone");
  }
  unlink(link.c_str());
  rmdir(dir.c_str());
}

// A reply far larger than the relay holds (a 200 KiB result file), read
// only after the phone has written what the terminals take: it arrives
// whole and in order, none of it dropped for the station being late.
TEST(FactorySim, LongReplyReadLateArrivesWhole) {
  std::string file;
  for (int i = 0; file.size() < 200 * 1024; i++) file += "line " + std::to_string(i) + "\n";
  {
    FILE* out = fopen("/data/vendor/fac_sources/FTM_AP/long_result", "w");
    ASSERT_NE(out, nullptr);
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);
  }
  // The answer is the file less its last line end.
  const std::string answer = file.substr(0, file.size() - 1);
  sim_phone::factory_sim sim({"--app"});
  ASSERT_TRUE(sim.ready());
  serial_test::pty_station& port = sim.atStation();
  ASSERT_TRUE(port.send("AT+QUERY=resfile,long_result\r\n"));
  // The station is busy elsewhere while the phone answers.
  usleep(1500 * 1000);
  std::string got;
  for (const long end = sim_phone::nowMs() + 10000;
       got.size() < answer.size() && sim_phone::nowMs() < end;) {
    got += port.receive(100, answer.size() - got.size());
  }
  EXPECT_PRED_FORMAT2(long_data::same, got, answer);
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

// With --log, every line of every level goes to the transcript in the
// threadtime form, the last line the station caused among them, while
// standard error keeps to its level (W unless --log-level says otherwise).
TEST(FactorySim, TranscriptKeepsEveryLineStandardErrorItsLevel) {
  std::string dir = FACTORY_SIM_PATH;
  dir = dir.substr(0, dir.rfind('/')) + "/transcript.XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string transcript = dir + "/phone.log";
  {
    sim_phone::factory_sim sim({"--log", transcript}, true);
    ASSERT_TRUE(sim.ready());
    serial_test::pty_station& port = sim.atStation();
    ASSERT_TRUE(port.send("mark-of-the-station\r\n"));
    ASSERT_TRUE(receiveUntil(port, "\r\nNOT AT COMMAND\r\n", 10000));
    EXPECT_EQ(sim.stop(), 0);
    std::vector<std::string> echoed = sim.logLines();
    for (const std::string& line : echoed) {
      EXPECT_TRUE(line.compare(0, 2, "W/") == 0 || line.compare(0, 2, "E/") == 0) << line;
    }
    EXPECT_FALSE(echoed.empty());  // the two errors of every start
  }
  std::ifstream in(transcript);
  const std::regex form(
      "\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d +\\d+ +\\d+ ([VDIWE]) \\S+ *: [\\s\\S]*");
  std::string line;
  std::string levels;
  bool marked = false;
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    if (levels.find(m[1].str()) == std::string::npos) levels += m[1].str();
    marked = marked || line.find("NOT AT COMMAND:mark-of-the-station") != std::string::npos;
  }
  EXPECT_TRUE(marked);
  for (const char* level : {"D", "I", "E"}) EXPECT_NE(levels.find(level), std::string::npos) << level;
  unlink(transcript.c_str());
  rmdir(dir.c_str());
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
  sim_phone::factory_sim sim({"--log-level", "I"}, true);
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

// A station writes each frame at once; the port hands over a last piece
// under 5 bytes only after its short-read wait, and the frame is still
// answered whole: written and read back, or refused when it outgrows the
// reader's buffer. Never taken for text.
TEST(FactorySim, FramesWhoseLastPieceIsShortAreAnsweredWhole) {
  sim_phone::factory_sim sim(std::vector<std::string>{});
  ASSERT_TRUE(sim.ready());
  serial_test::pty_station& port = sim.atStation();
  ASSERT_TRUE(port.ok());
  const std::string written("\x4B\x0B\xFD\x00\x00\x0A\x0D\x7E", 8);
  const std::string refused("\x4B\x0B\xFD\x00\x01\x0A\x0D\x7E", 8);
  const struct {
    size_t length;
    bool fits;  // within the reader's 8192-byte buffer
  } kFrames[] = {{4096, true}, {4097, true}, {4098, true}, {4099, true},
                 {8191, true}, {8192, true}, {8193, false}, {8194, false}};
  char id = '\x50';
  for (const auto& f : kFrames) {
    SCOPED_TRACE(f.length);
    const std::string payload = std::string(f.length - 18, 'p') + static_cast<char>(id);
    ASSERT_TRUE(port.send(customNvFrame('\x01', id, std::string(2, '\0'), payload)));
    EXPECT_EQ(port.receive(6000, written.size()), f.fits ? written : refused);
    if (f.fits) {
      // The payload's last byte, read back from where it was written.
      const size_t last = payload.size() - 1;
      std::string offset;
      for (int b = 0; b < 4; b++) offset += static_cast<char>((last >> (8 * b)) & 0xFF);
      const std::string read = std::string("\x4B\x0B\xFD\x00\x00\x01", 6) + id + '\0' +
                               offset + std::string("\x01\x00", 2) + "\x0A\x0D\x7E";
      ASSERT_TRUE(port.send(read));
      const std::string back =
          std::string("\x4B\x0B\xFD\x00\x00", 5) + id + std::string("\x00\x0A\x0D\x7E", 4);
      EXPECT_EQ(port.receive(6000, back.size()), back);
    }
    id++;
  }
  EXPECT_EQ(port.receive(serial_test::kSilenceMs), "");  // nothing else, no text reply
  EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
