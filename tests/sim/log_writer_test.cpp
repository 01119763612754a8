// The log stand-in's outputs: callers never wait for them, a gap says how
// many lines it lost, the echo keeps its level and the transcript every
// line, rotated at its size.
#include <android/log.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "control/log_capture.h"
#include "fd_util.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines;
}

std::string readFile(const std::string& path) {
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  std::string text;
  char buf[65536];
  for (ssize_t n; fd.ok() && (n = read(fd.get(), buf, sizeof(buf))) > 0;)
    text.append(buf, static_cast<size_t>(n));
  return text;
}

// Standard error on `fd` while it lives; the writer has written everything
// logged before it ends.
class stderr_on {
 public:
  explicit stderr_on(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
  ~stderr_on() {
    sim_log::flush();
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

struct LogWriter : ::testing::Test {
  void TearDown() override {
    sim_log::setEcho(false);
    std::string error;
    sim_log::setTranscript("", 0, 0, &error);
  }
};

// With standard error a pipe nobody reads, the writer is stuck in its write
// and 100000 lines still go by without a wait; once the pipe is read, what
// came out has no silent gap: every lost run is announced with its size,
// and the last line is there.
TEST_F(LogWriter, AStuckOutputLosesTheOldestLinesAndSaysHowMany) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  unique_fd readEnd(fds[0]), writeEnd(fds[1]);
  constexpr int kLines = 100000;
  std::string out;
  std::thread reader;
  {
    stderr_on redirected(writeEnd.get());
    sim_log::setEchoLevel(ANDROID_LOG_VERBOSE);
    for (int i = 0; i < kLines; i++)
      __android_log_print(ANDROID_LOG_INFO, "stuck", "line %d of the flood", i);
    sim_log::setEcho(false);
    reader = std::thread([&] {
      char buf[65536];
      for (ssize_t n; (n = read(readEnd.get(), buf, sizeof(buf))) > 0;)
        out.append(buf, static_cast<size_t>(n));
    });
  }
  writeEnd.reset();  // the pipe's last writer: the reader sees its end
  reader.join();
  const std::string pid = std::to_string(getpid());
  const std::regex line("I/stuck\\(" + pid + "\\): line (\\d+) of the flood");
  const std::regex lost("W/log\\(" + pid + "\\): (\\d+) lines lost: the log writer fell behind");
  long expected = 0;
  long announced = 0;
  int gaps = 0;
  for (const std::string& l : linesOf(out)) {
    std::smatch m;
    if (std::regex_match(l, m, lost)) {
      announced += std::stol(m[1]);
      gaps++;
    } else {
      ASSERT_TRUE(std::regex_match(l, m, line)) << l;
      const long n = std::stol(m[1]);
      ASSERT_EQ(n, expected + announced) << "a gap not announced, or announced wrong";
      expected = n + 1;
      announced = 0;
    }
  }
  EXPECT_EQ(expected, kLines);
  EXPECT_GT(gaps, 0);
  EXPECT_TRUE(sim_log::contains("line 99999 of the flood"));
}

// Callers that log now and then, each line after a pause, find the writer
// asleep again and again: every line still goes out, none waits for the
// next caller to wake the writer.
TEST_F(LogWriter, EveryPauseEndsWithTheLineWritten) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  unique_fd readEnd(fds[0]), writeEnd(fds[1]);
  constexpr int kCallers = 8;
  constexpr int kLines = 300;
  std::string out;
  std::thread reader;
  {
    stderr_on redirected(writeEnd.get());
    sim_log::setEchoLevel(ANDROID_LOG_VERBOSE);
    reader = std::thread([&] {
      char buf[65536];
      for (ssize_t n; (n = read(readEnd.get(), buf, sizeof(buf))) > 0;)
        out.append(buf, static_cast<size_t>(n));
    });
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; c++) {
      callers.emplace_back([c] {
        for (int i = 0; i < kLines; i++) {
          usleep(static_cast<useconds_t>((i * 7 + c * 13) % 2000));
          __android_log_print(ANDROID_LOG_INFO, "pause", "caller %d line %d", c, i);
        }
      });
    }
    for (std::thread& t : callers) t.join();
    sim_log::setEcho(false);
  }
  writeEnd.reset();
  reader.join();
  std::vector<std::string> missing;
  const std::string head = "I/pause(" + std::to_string(getpid()) + "): ";
  for (int c = 0; c < kCallers; c++) {
    for (int i = 0; i < kLines; i++) {
      const std::string line =
          head + "caller " + std::to_string(c) + " line " + std::to_string(i) + "\n";
      if (out.find(line) == std::string::npos) missing.push_back(line);
    }
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(linesOf(out).size(), static_cast<size_t>(kCallers * kLines));
}

// The echo takes the lines of its level and above; the transcript takes
// every line in the threadtime form, rotated at its size into FILE.1 and
// FILE.2 and never more, the newest line in FILE.
TEST_F(LogWriter, EchoTakesItsLevelTheTranscriptEveryLine) {
  const std::string dir = "/data/log-writer";
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/phone.log";
  for (const char* stale : {"", ".1", ".2", ".3"}) unlink((path + stale).c_str());
  unique_fd echoFile(open_cloexec((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  ASSERT_TRUE(echoFile.ok());
  constexpr size_t kFileBytes = 16 * 1024;
  std::string error;
  ASSERT_TRUE(sim_log::setTranscript(path, kFileBytes, 2, &error)) << error;
  const int kPrios[] = {ANDROID_LOG_VERBOSE, ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN,
                        ANDROID_LOG_ERROR};
  constexpr int kLines = 2000;
  {
    stderr_on redirected(echoFile.get());
    sim_log::setEchoLevel(ANDROID_LOG_WARN);
    for (int i = 0; i < kLines; i++)
      __android_log_print(kPrios[i % 5], "levels", "line %d, padded to be seen", i);
  }
  const std::string pid = std::to_string(getpid());
  const std::vector<std::string> echoed = linesOf(readFile(dir + "/stderr"));
  ASSERT_EQ(echoed.size(), 2u * kLines / 5);
  EXPECT_EQ(echoed[0], "W/levels(" + pid + "): line 3, padded to be seen");
  EXPECT_EQ(echoed[1], "E/levels(" + pid + "): line 4, padded to be seen");

  EXPECT_NE(access((path + ".2").c_str(), F_OK), -1);
  EXPECT_EQ(access((path + ".3").c_str(), F_OK), -1);
  const std::string tid = std::to_string(syscall(SYS_gettid));
  const std::regex form("\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d +" + pid + " +" + tid +
                        " ([VDIWE]) levels  : line (\\d+), padded to be seen");
  int next = -1;
  for (const char* file : {".2", ".1", ""}) {
    const std::string text = readFile(path + file);
    EXPECT_LE(text.size(), kFileBytes) << file;
    for (const std::string& l : linesOf(text)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(l, m, form)) << l;
      const int n = std::stoi(m[2]);
      EXPECT_EQ(m[1].str(), std::string(1, "VDIWE"[n % 5])) << l;
      if (next >= 0) {
        EXPECT_EQ(n, next) << "the files follow each other line by line";
      }
      next = n + 1;
    }
  }
  EXPECT_EQ(next, kLines);
}

// A text of several lines gives each line a head of its own, as logcat
// prints it, so every transcript line can be read alone.
TEST_F(LogWriter, EachLineOfATextHasItsHead) {
  const std::string path = "/data/log-writer-lines";
  unlink(path.c_str());
  std::string error;
  ASSERT_TRUE(sim_log::setTranscript(path, 1 << 20, 0, &error)) << error;
  __android_log_write(ANDROID_LOG_INFO, "lines", "dispatch(): \n  start to process\n");
  __android_log_write(ANDROID_LOG_INFO, "lines", "");
  sim_log::flush();
  const std::regex form("\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d +" +
                        std::to_string(getpid()) + " +\\d+ I lines   : (.*)");
  const std::vector<std::string> lines = linesOf(readFile(path));
  const std::vector<std::string> kTexts = {"dispatch(): ", "  start to process", ""};
  ASSERT_EQ(lines.size(), kTexts.size());
  for (size_t i = 0; i < lines.size(); i++) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
    EXPECT_EQ(m[1].str(), kTexts[i]);
  }
  unlink(path.c_str());
}

// Standard error on a regular file is nobody's to rotate: once it holds
// 16 MB, the echo says so once and writes no more there.
TEST_F(LogWriter, EchoStopsWhenStandardErrorIsAFullFile) {
  const std::string path = "/data/log-writer-stderr";
  unique_fd file(open_cloexec(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644));
  ASSERT_TRUE(file.ok());
  constexpr off_t kCap = 16 << 20;
  ASSERT_EQ(ftruncate(file.get(), kCap), 0);
  {
    stderr_on redirected(file.get());
    sim_log::setEchoLevel(ANDROID_LOG_VERBOSE);
    for (int i = 0; i < 100; i++) {
      __android_log_print(ANDROID_LOG_ERROR, "full", "line %d", i);
      sim_log::flush();  // one write each, every one seeing the file full
    }
  }
  const std::string text = readFile(path);
  EXPECT_EQ(text.substr(kCap), "W/log(" + std::to_string(getpid()) +
                                   "): standard error is a file of 16 MB: no more lines are "
                                   "echoed to it\n");
  unlink(path.c_str());
}

}  // namespace
