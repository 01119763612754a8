/*
 * Checks process, shell and device-state helpers against real forked processes, signals, files and
 * mounts, and looks at the log text they produce. Tests of exe_cmd run inside a forked child and
 * send their findings back through a pipe as one string, which the parent compares. Tests that
 * need a running program share a fixture that starts copies of sleep under a private name,
 * remembers their pids and kills them at the end. The device tests are table driven: a row sets up
 * nodes, links or properties, clears the log and then compares both the answer and the log. That
 * clearing matters, because a message left by an earlier row could satisfy a later check.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/log_capture.h"
#include "control/property_control.h"
#include "support/sim_root.h"
#include "utils/proc_utils.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs `body` in a forked child and returns the text it produced: exe_cmd
// leaves SIGCHLD ignored for its whole process, which the rest of the suite
// must not inherit.
std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    // The two sides share no memory after the fork, so the pipe is the sole way for the text to
    // reach the parent.
    close(fds[0]);
    const std::string out = body();
    size_t done = 0;
    // write may accept only part of the text, so the loop continues from the first byte not yet
    // sent.
    while (done < out.size()) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent; a
    // plain return would carry on running the test suite in the child.
    _exit(0);
  }
  // The parent has to drop its own write end first, or the read loop below would never see end of
  // file.
  close(fds[1]);
  std::string text;
  char buf[512];
  // Drains the pipe before waiting: a child with more text than the pipe holds would block in
  // write and never exit if the parent waited first.
  for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;) text.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that crashed may still have sent plausible text, so the marker makes the caller's
  // comparison fail.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "[child failed]";
  return text;
}

// Outcome of one exe_cmd run, filled by runScript; the defaults stand for a run that reported
// nothing.
struct Collected {
  int rc = 0;
  std::string result;
  std::vector<int> callbackLengths;
  int pid = 0;
  // True when the pid that exe_cmd reported can no longer be signalled. A zombie would still
  // accept the probe, so this also requires that the program has been reaped.
  bool childGone = false;
  long millis = 0;
};

// The callback takes no context argument, so runScript points this at its own vector for the
// length of the call and resets it to null before that vector goes away.
std::vector<int>* gLengths = nullptr;
// The text passed in is the result collected so far, not the latest line: for "a\n\nb\n" the
// lengths are 2, 2 and 4.
void recordLength(char* text, int length) {
  if (gLengths) gLengths->push_back(length);
  EXPECT_EQ(static_cast<int>(strlen(text)), length);
}

// Runs a shell script through exe_cmd (the shell is the program executed).
Collected runScript(const std::string& script, const char* stop, int resultSize) {
  Collected c;
  // At least one zeroed byte, so that data() can be read as an empty string even for a size of 0.
  std::vector<char> result(resultSize > 0 ? resultSize : 1, '\0');
  // argv and the command struct need writable char pointers, so the literals are copied into
  // strings that outlive the call.
  std::string sh = "/bin/sh";
  std::string dashC = "-c";
  std::string body = script;
  char* argv[] = {&sh[0], &dashC[0], &body[0], nullptr};
  std::string stopText = stop ? stop : "";
  exec_cmd_t cmd{};
  cmd.path = &sh[0];
  cmd.argv = argv;
  cmd.result = result.data();
  cmd.stop_str = stop ? &stopText[0] : nullptr;
  cmd.result_size = resultSize;
  gLengths = &c.callbackLengths;
  const auto start = Clock::now();
  c.rc = exe_cmd(recordLength, &cmd);
  c.millis = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  gLengths = nullptr;
  c.result = result.data();
  c.pid = cmd.pid;
  // Signal 0 only probes for the process. The check for a positive pid comes first because kill(0,
  // ...) would address the caller's whole process group.
  c.childGone = cmd.pid > 0 && kill(cmd.pid, 0) != 0;
  return c;
}

// Flattens a run into one line that can cross the pipe and be compared whole. Each length is
// followed by a comma, hence "calls=2,2,4, gone=1".
std::string describe(const Collected& c) {
  std::ostringstream out;
  out << "rc=" << c.rc << " result=[" << c.result << "] calls=";
  for (int n : c.callbackLengths) out << n << ",";
  out << " gone=" << c.childGone;
  return out.str();
}

// Only standard output is returned: "err" is missing from the expected text, and exit status 3
// does not discard "out". The 5000-character line followed by a "z" without newline shows that
// neither long lines nor an unterminated end are lost.
TEST(ExeShCmdTest, ReturnsAllOutput) {
  sim_log::clear();
  EXPECT_EQ(exe_sh_cmd("printf 'a\\nb\\n'"), "a\nb\n");
  EXPECT_TRUE(sim_log::containsPart("popen printf 'a\\nb\\n' ok"));
  EXPECT_TRUE(sim_log::containsPart("close the pipe \n"));
  EXPECT_EQ(exe_sh_cmd("true"), "");
  EXPECT_EQ(exe_sh_cmd("echo out; echo err >&2; exit 3"), "out\n");
  const std::string longLine(5000, 'q');
  EXPECT_EQ(exe_sh_cmd("printf '%s\\nz' " + longLine), longLine + "\nz");
}

// Each text goes through a real shell and must come back byte for byte, including the empty
// string, which has to remain an argument.
TEST(ShellQuoteTest, TextStaysOneInertWord) {
  const char* kTexts[] = {"plain",        "two words", "it's",      "",
                          "$(touch /tmp/pwned)", "`touch /tmp/pwned`;", "a\"b\\c", "'",
                          "line\nbreak",  "*"};
  for (const char* text : kTexts) {
    EXPECT_EQ(exe_sh_cmd("printf '%s' " + shell_quote(text)), text) << text;
  }
  // Two of the texts hold a touch command; the file would exist if the shell had run either of
  // them instead of printing it.
  EXPECT_FALSE(sim_root::exists("/tmp/pwned"));
  // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
  // is added and the word is opened again: 'it' then \' then 's'.
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
}

TEST(ExeCmdTest, CollectsNonEmptyLinesAndStops) {
  struct Case {
    const char* script;
    const char* stop;
    int resultSize;
    const char* want;
  };
  // In the last row "ab\ncd\n" has 6 bytes and would need 7 with its terminator, so a size of 6
  // drops the final newline and the second callback sees length 5.
  const Case kCases[] = {
      // the empty line is not collected but still calls back
      {"printf 'a\\n\\nb\\n'", nullptr, 256, "rc=0 result=[a\nb\n] calls=2,2,4, gone=1"},
      {"printf 'a\\n\\nb\\nc\\n'; exec sleep 30", "b", 256,
       "rc=0 result=[a\nb\n] calls=2,2,4, gone=1"},
      {"echo err >&2", nullptr, 256, "rc=0 result=[err\n] calls=4, gone=1"},
      // reading ends after result_size bytes although the program goes on
      {"printf 'ab\\ncd\\nef\\n'; exec sleep 30", nullptr, 4, "rc=0 result=[ab\n] calls=3, gone=1"},
      // a last line without newline is not collected
      {"printf 'ab\\ncd'", nullptr, 256, "rc=0 result=[ab\n] calls=3, gone=1"},
      // the result keeps its terminator when lines outgrow it
      {"printf 'ab\\ncd\\n'", nullptr, 6, "rc=0 result=[ab\ncd] calls=3,5, gone=1"},
  };
  for (const Case& c : kCases) {
    const std::string got = inChild([&] {
      const Collected r = runScript(c.script, c.stop, c.resultSize);
      std::string text = describe(r);
      // The scripts ending in sleep 30 would take half a minute if exe_cmd waited for them; 10
      // seconds tells the two apart and leaves room for a loaded machine.
      if (r.millis > 10000) text += " slow";
      return text;
    });
    EXPECT_EQ(got, c.want) << c.script;
  }
}

TEST(ExeCmdTest, CutsLinesLongerThanItsBuffer) {
  const std::string got = inChild([] {
    const Collected r =
        runScript("printf '%s\\nok\\n' $(printf 'x%.0s' $(seq 2000))", nullptr, 4096);
    return r.result;
  });
  EXPECT_EQ(got, std::string(1022, 'x') + "\nok\n");
}

TEST(ExeCmdTest, IgnoresChildSignalButProgramsStartWithDefault) {
  const std::string got = inChild([] {
    // SigIgn of the program itself, then of this process.
    const Collected first = runScript("grep SigIgn /proc/self/status", nullptr, 256);
    // The second run is the one that counts: the first has left SIGCHLD ignored here, and an
    // ignored signal stays ignored across exec unless it is reset for the new program.
    const Collected second = runScript("grep SigIgn /proc/self/status", nullptr, 256);
    struct sigaction now {};
    // With no new action given, sigaction only reports the current one.
    sigaction(SIGCHLD, nullptr, &now);
    // SigIgn is a hexadecimal mask in which signal n owns bit n - 1; strtoul skips the tab after
    // the label.
    const unsigned long mask = strtoul(second.result.c_str() + strlen("SigIgn:"), nullptr, 16);
    std::string out = now.sa_handler == SIG_IGN ? "ignored" : "default";
    out += (mask & (1ul << (SIGCHLD - 1))) ? " inherited" : " fresh";
    return out + (first.rc == 0 ? "" : " first failed");
  });
  EXPECT_EQ(got, "ignored fresh");
}

// Two ways to fail, both answering -1 with a log line: no command at all, and a path that cannot
// be executed. The second must also leave the result buffer empty.
TEST(ExeCmdTest, FailuresToStart) {
  const std::string got = inChild([] {
    std::ostringstream out;
    sim_log::clear();
    out << exe_cmd(nullptr, nullptr);
    out << (sim_log::containsPart("exe_cmd input point is NULL") ? " logged" : " silent");

    std::string path = "/system/bin/no-such-program";
    char* argv[] = {&path[0], nullptr};
    char result[64] = "";
    exec_cmd_t cmd{};
    cmd.path = &path[0];
    cmd.argv = argv;
    cmd.result = result;
    cmd.result_size = sizeof(result);
    sim_log::clear();
    out << " " << exe_cmd(nullptr, &cmd);
    out << (sim_log::containsPart("exe_cmd(): execv fail exit: No such file or directory")
                ? " logged"
                : " silent");
    out << " [" << result << "]";
    return out.str();
  });
  EXPECT_EQ(got, "-1 logged -1 logged []");
}

// A copy of sleep under a name of our own, so the process can be found by it.
class ProcTest : public testing::Test {
 protected:
  // Overwriting is needed because the copy made for an earlier test may still be there.
  void SetUp() override {
    fs::create_directories("/tmp/pt");
    fs::copy_file("/bin/sleep", binary_, fs::copy_options::overwrite_existing);
    sim_log::clear();
  }
  // Kills and then reaps, so that no sleeper from one test is found by name in the next.
  void TearDown() override {
    for (pid_t p : started_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
  }
  // Returns once /proc shows the new executable, since until then the child still appears under
  // the test's own name. The wait is bounded at 200 rounds of 5 ms, about one second.
  pid_t start() {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(binary_.c_str(), binary_.c_str(), "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Recorded before the wait, so TearDown ends the process even if the exec is never observed.
    started_.push_back(pid);
    // Until exec has replaced the forked copy.
    for (int i = 0; i < 200; ++i) {
      // readlink adds no terminator; the zeroed array and the one byte held back supply it.
      char target[256] = "";
      const std::string link = "/proc/" + std::to_string(pid) + "/exe";
      if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 && binary_ == target) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
  }
  // Yields a pid whose process has exited and been reaped, so not even a zombie answers to it.
  pid_t deadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
  }
  const std::string binary_ = "/tmp/pt/fidsleeper";
  std::vector<pid_t> started_;
};

// The near misses lack the last letter, lack the first letter or have one too many, which rules
// out prefix, suffix and substring matching.
TEST_F(ProcTest, FindsByWholeExecutableName) {
  const pid_t pid = start();
  struct Case {
    const char* name;
    bool found;
  };
  const Case kCases[] = {{"fidsleeper", true}, {"fidsleepe", false}, {"idsleeper", false},
                         {"fidsleeperx", false}};
  for (const Case& c : kCases) {
    int pids[32];
    ASSERT_EQ(find_pid_by_name(c.name, pids), 0);
    std::vector<int> got;
    // The list carries no count; a 0 entry ends it.
    for (int* p = pids; *p != 0; ++p) got.push_back(*p);
    EXPECT_EQ(got, c.found ? std::vector<int>{pid} : std::vector<int>{}) << c.name;
  }
  // A replaced executable reads "<path> (deleted)": still the same name.
  fs::remove(binary_);
  int pids[32];
  ASSERT_EQ(find_pid_by_name("fidsleeper", pids), 0);
  EXPECT_EQ(pids[0], pid);
  EXPECT_EQ(pids[1], 0);
}

TEST_F(ProcTest, BoundedListNeverOverflows) {
  start();
  start();
  start();
  // The limit of 3 includes the closing 0, so three running sleepers yield two pids and the
  // terminator. The -7 lies just past the limit and must survive.
  int pids[4] = {-1, -1, -1, -7};
  ASSERT_EQ(find_pid_by_name("fidsleeper", pids, 3), 0);
  EXPECT_GT(pids[0], 0);
  EXPECT_GT(pids[1], 0);
  EXPECT_EQ(pids[2], 0);
  EXPECT_EQ(pids[3], -7);
  // With room for one entry only the terminator fits.
  int one[1] = {-1};
  ASSERT_EQ(find_pid_by_name("fidsleeper", one, 1), 0);
  EXPECT_EQ(one[0], 0);
}

TEST_F(ProcTest, TwoArgumentFormFillsAtMost32Entries) {
  // 34 processes exceed the 31 pids that fit beside the terminator, so the list has to be cut:
  // entries 0 to 30 are pids, 31 is 0, and 32 to 39 keep their -7.
  for (int i = 0; i < 34; ++i) start();
  int pids[40];
  for (int& p : pids) p = -7;
  ASSERT_EQ(find_pid_by_name("fidsleeper", pids), 0);
  for (int i = 0; i < 31; ++i) EXPECT_GT(pids[i], 0) << i;
  EXPECT_EQ(pids[31], 0);
  for (int i = 32; i < 40; ++i) EXPECT_EQ(pids[i], -7) << i;
}

TEST_F(ProcTest, FindProcRetriesWithPauses) {
  start();
  EXPECT_TRUE(findProc("fidsleeper", 0));
  EXPECT_TRUE(sim_log::containsPart("find proc:fidsleeper ok."));
  struct Case {
    int retries;
    int minMillis;
  };
  // The minimum times fit one 100 ms pause per attempt: 0 retries is one attempt, 2 retries are
  // three attempts and 300 ms, and a negative count behaves like 0.
  const Case kCases[] = {{0, 100}, {-3, 100}, {2, 300}};
  for (const Case& c : kCases) {
    sim_log::clear();
    const auto start = Clock::now();
    EXPECT_FALSE(findProc("no-such-proc", c.retries));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(c.minMillis)) << c.retries;
    EXPECT_LT(took, std::chrono::milliseconds(c.minMillis + 1000)) << c.retries;
    EXPECT_TRUE(sim_log::containsPart("not found proc:no-such-proc"));
  }
}

TEST_F(ProcTest, ExistenceAndKill) {
  const pid_t pid = start();
  const pid_t dead = deadPid();
  struct Case {
    int pid;
    bool exists;
  };
  // 0 and -1 are not single processes to kill(), which reads them as the caller's group and as
  // every process it may signal, so both must be answered with false.
  const Case kCases[] = {{pid, true}, {getpid(), true}, {dead, false}, {0, false}, {-1, false}};
  for (const Case& c : kCases) EXPECT_EQ(is_proc_exist(c.pid), c.exists) << c.pid;

  EXPECT_EQ(kill_proc(pid), pid);
  EXPECT_TRUE(sim_log::containsPart("Child process received signal (9).\n"));
  EXPECT_FALSE(is_proc_exist(pid));
  // The child has already been killed and waited for; leaving its pid here would make TearDown
  // signal a number that may by then belong to another process.
  started_.clear();
  for (int p : {dead, 0, -1}) EXPECT_EQ(kill_proc(p), -1) << p;
}

std::atomic<int> gUser1{0};
std::atomic<pthread_t> gUser1Thread{};
// Runs in signal context on whichever thread takes the signal, and records that thread so the test
// can tell a thread-directed signal from one sent to the process.
void onUser1(int) {
  gUser1Thread = pthread_self();
  gUser1++;
}

// The worker holds SIGUSR1 blocked until kill_thread has returned, so the
// signal is already queued for it and runs the handler the moment the worker
// unblocks it: no thread start-up or deferred delivery can lose or delay it.
TEST(KillThreadTest, SendsUserSignalToALiveThread) {
  gUser1 = 0;
  gUser1Thread = pthread_t{};
  struct sigaction sa {};
  sa.sa_handler = onUser1;
  sigemptyset(&sa.sa_mask);
  struct sigaction old {};
  sigaction(SIGUSR1, &sa, &old);
  sigset_t user1;
  sigemptyset(&user1);
  sigaddset(&user1, SIGUSR1);
  std::promise<void> blocked;
  std::promise<void> sent;
  // Starts at -1 so that a 0 proves the worker really read the counter while the signal was still
  // blocked.
  int handledBeforeUnblock = -1;
  std::thread worker([&] {
    pthread_sigmask(SIG_BLOCK, &user1, nullptr);
    blocked.set_value();
    sent.get_future().wait();
    handledBeforeUnblock = gUser1;
    pthread_sigmask(SIG_UNBLOCK, &user1, nullptr);
  });
  // Sending before the worker has blocked the signal would let the handler run at once and make
  // the count above 1.
  blocked.get_future().wait();
  const pthread_t target = worker.native_handle();
  const int rc = kill_thread(static_cast<long>(target));
  sent.set_value();
  // The join makes the worker's plain int readable here and guarantees that the handler has
  // finished; only then is the old action restored.
  worker.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(handledBeforeUnblock, 0);
  EXPECT_EQ(gUser1, 1);
  EXPECT_TRUE(pthread_equal(gUser1Thread.load(), target));
}

TEST_F(ProcTest, ForkDaemonStartsAndLeavesTheProgramRunning) {
  std::string path = binary_;
  std::string arg = "30";
  char* argv[] = {&path[0], &arg[0], nullptr};
  int pid = 0;
  EXPECT_EQ(fork_daemon(path.c_str(), argv, &pid), 0);
  ASSERT_GT(pid, 0);
  // The program outlives fork_daemon, so it is handed to TearDown to be ended.
  started_.push_back(pid);
  EXPECT_TRUE(sim_log::containsPart("Main thread will exit successfully"));
  EXPECT_TRUE(is_proc_exist(pid));

  sim_log::clear();
  // A failed start must not write through the pid pointer; 42 would be overwritten if it did.
  int untouched = 42;
  EXPECT_EQ(fork_daemon("/tmp/pt/missing", argv, &untouched), -1);
  EXPECT_EQ(untouched, 42);
  EXPECT_TRUE(sim_log::containsPart("/tmp/pt/missing  do not exist"));

  sim_root::writeNode("/tmp/pt/not-executable", "#!/bin/sh\n");
  // The file exists but has no execute bit, so it passes the existence check and fails at execv,
  // and that failure still has to reach the caller as -1.
  chmod("/tmp/pt/not-executable", 0644);
  sim_log::clear();
  EXPECT_EQ(fork_daemon("/tmp/pt/not-executable", argv, &untouched), -1);
  EXPECT_EQ(untouched, 42);
  EXPECT_TRUE(sim_log::containsPart("execv fail exit: Permission denied"));
}

// Both nodes end in a newline, so a reader has to match "modem" and "ONLINE" with the line end
// present.
void writeSubsys(int index, const char* name, const char* state) {
  const std::string dir = "/sys/bus/msm_subsys/devices/subsys" + std::to_string(index);
  sim_root::writeNode(dir + "/name", std::string(name) + "\n");
  sim_root::writeNode(dir + "/state", std::string(state) + "\n");
}

TEST(ModemTest, FirstModemSubsystemDecides) {
  struct Sub {
    int index;
    const char* name;
    const char* state;
  };
  struct Case {
    std::vector<Sub> subs;
    int want;
  };
  // The lowest-numbered modem decides: an OFFLINE one at 1 outweighs an ONLINE one at 4. Index 6
  // is still looked at, 7 is not, and the state is case sensitive.
  const Case kCases[] = {
      {{}, 0},
      {{{2, "modem", "ONLINE"}}, 1},
      {{{0, "modem", "OFFLINING"}}, 0},
      {{{0, "adsp", "ONLINE"}, {3, "modem", "ONLINE"}}, 1},
      {{{1, "modem", "OFFLINE"}, {4, "modem", "ONLINE"}}, 0},
      {{{6, "modem", "ONLINE"}}, 1},
      {{{7, "modem", "ONLINE"}}, 0},
      {{{0, "modem", "online"}}, 0},
  };
  for (const Case& c : kCases) {
    // Removes the whole tree, or subsystems from the previous row would take part in this one.
    fs::remove_all("/sys/bus/msm_subsys");
    for (const Sub& s : c.subs) writeSubsys(s.index, s.name, s.state);
    sim_log::clear();
    EXPECT_EQ(check_Modem_Status(), c.want);
    EXPECT_EQ(modem_is_online(), c.want == 1);
    EXPECT_EQ(sim_log::containsPart("modem is offline."), c.want != 1);
  }
}

TEST(StorageTest, BootDeviceKindAndSdCard) {
  fs::create_directories("/dev/block");
  const char* kPartitions =
      "major minor  #blocks  name\n\n 179        0  61071360 mmcblk0\n"
      " 179        1      1024 mmcblk0p1\n";
  const char* kWithCard =
      "major minor  #blocks  name\n\n 259        0  61071360 sda\n"
      " 179       64  31166976 mmcblk1\n";
  struct Case {
    const char* link;  // nullptr: no link
    const char* partitions;
    bool ufs;
    int card;
  };
  // The same partition list gives different answers: mmcblk0 counts as a card when the boot device
  // is UFS, but not otherwise, where it takes mmcblk1 to report one. A missing link is treated as
  // not UFS.
  const Case kCases[] = {
      {"/dev/block/platform/soc/1d84000.ufshc", kPartitions, true, 1},
      {"/dev/block/platform/soc/7824900.sdhci", kPartitions, false, 0},
      {"/dev/block/platform/soc/7824900.sdhci", kWithCard, false, 1},
      {nullptr, kWithCard, false, 1},
      {nullptr, kPartitions, false, 0},
  };
  for (const Case& c : kCases) {
    fs::remove("/dev/block/bootdevice");
    // The link target need not exist for symlink to succeed.
    if (c.link) { ASSERT_EQ(symlink(c.link, "/dev/block/bootdevice"), 0); }
    sim_root::writeNode("/tmp/partitions", c.partitions);
    // The kernel's partition list cannot be written, so a prepared file is bind-mounted over it.
    // This needs mount privileges, and the umount at the end of the row uncovers the real list
    // again.
    ASSERT_EQ(mount("/tmp/partitions", "/proc/partitions", nullptr, MS_BIND, nullptr), 0);
    sim_log::clear();
    EXPECT_EQ(is_ufs(), c.ufs);
    EXPECT_EQ(sim_log::containsPart("read bootdevice fail"), c.link == nullptr);
    EXPECT_EQ(sdcard_test(), c.card);
    EXPECT_EQ(sim_log::containsPart("end of digit"), c.card == 1);
    EXPECT_EQ(sim_log::containsPart("No found sdcard"), c.card == 0);
    umount("/proc/partitions");
  }
}

TEST(BuildModeTest, FactoryAtmAndMetaProperties) {
  struct Case {
    const char* factory;  // nullptr: unset
    const char* vendorFactory;
    bool want;
  };
  // One property set to "1" is enough when the other is unset, but a "2" in the other turns the
  // answer to false, as in the row "1", "2".
  const Case kCases[] = {
      {"1", nullptr, true}, {nullptr, "1", true}, {"1", "1", true}, {"0", "0", false},
      {"2", "0", false},    {"1", "2", false},    {"2", "2", false}, {nullptr, nullptr, false},
      {"3", "0", false},
  };
  for (const Case& c : kCases) {
    // An unset property is a case of its own, so it is cleared rather than given an empty value.
    if (c.factory) sim_props::set("ro.factory_mode", c.factory);
    else sim_props::clear("ro.factory_mode");
    if (c.vendorFactory) sim_props::set("ro.vendor.vl_factory_mode", c.vendorFactory);
    else sim_props::clear("ro.vendor.vl_factory_mode");
    EXPECT_EQ(isFactoryVersion(), c.want)
        << (c.factory ? c.factory : "-") << "," << (c.vendorFactory ? c.vendorFactory : "-");
  }

  struct Flag {
    const char* value;
    bool atm;
    bool meta;
  };
  // Both properties receive the same value. "atm_enable_meta" satisfies both checks, so the words
  // are found inside a longer value, while "ENABLE" shows that case matters.
  const Flag kFlags[] = {{nullptr, false, false}, {"enable", true, false},
                         {"meta", false, true},   {"atm_enable_meta", true, true},
                         {"disable", false, false}, {"ENABLE", false, false}};
  for (const Flag& f : kFlags) {
    if (f.value) {
      sim_props::set("ro.boot.atm", f.value);
      sim_props::set("ro.boot.mode", f.value);
    } else {
      sim_props::clear("ro.boot.atm");
      sim_props::clear("ro.boot.mode");
    }
    EXPECT_EQ(isATMMode(), f.atm) << (f.value ? f.value : "-");
    EXPECT_EQ(isMetaMode(), f.meta) << (f.value ? f.value : "-");
  }
}

TEST(BootModeTest, NodeValueDecides) {
  const std::string node = "/sys/class/BOOT/BOOT/boot/boot_mode";
  struct Case {
    const char* content;  // nullptr: no node
    int want;
    const char* line;
  };
  // Only 0 and 1 are returned as they are. Any other value gives -1 while the log keeps the number
  // read; a missing node is logged as -2.
  const Case kCases[] = {
      {"1\n", 1, "[Meta] Meta mode boot!"},
      {"0\n", 0, "[Meta] Normal mode boot!"},
      {"2\n", -1, "[Meta] Not Support boot mode! BootMode=2"},
      {nullptr, -1, "[Meta] Not Support boot mode! BootMode=-2"},
  };
  for (const Case& c : kCases) {
    if (c.content) sim_root::writeNode(node, c.content);
    else sim_root::removeNode(node);
    sim_log::clear();
    EXPECT_EQ(getBootMode(), c.want);
    // Goes through the entries itself because priority, tag and the complete text must all match
    // within a single entry.
    bool logged = false;
    for (const auto& e : sim_log::entries())
      logged |= e.prio == 4 && e.tag == "factoryInterface_common" && e.text == c.line;
    EXPECT_TRUE(logged) << c.line;
  }
}

}  // namespace
