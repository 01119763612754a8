// The phone's root is private: what a test writes at a fixed path and the
// machine commands it runs stay inside.
#include <cutils/properties.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "control/property_control.h"
#include "fd_util.h"
#include "support/property_writer.h"
#include "support/sim_root.h"

namespace {

TEST(Sandbox, ProfileTreeIsThePhoneRoot) {
  EXPECT_TRUE(sim_root::inside());
  EXPECT_EQ(sim_root::readNode("/sys/class/android_usb/android0/state"), "CONFIGURED\n");
  EXPECT_TRUE(sim_root::exists("/vendor/etc/velqari/factoryInterfaceConfig.json"));
}

TEST(Sandbox, RebootIsRecordedNotRun) {
  sim_root::clearCommandLog();
  ASSERT_EQ(system("reboot -f"), 0);
  ASSERT_EQ(system("/usr/sbin/reboot now"), 0);
  EXPECT_EQ(sim_root::commandLog(), "reboot -f\nreboot now\n");
  // Still running: the machine was not rebooted.
  EXPECT_EQ(getppid() > 0, true);
}

TEST(Sandbox, HostTreesAreReadOnly) {
  EXPECT_NE(system("touch /usr/.phone-write-probe 2>/dev/null"), 0);
  EXPECT_NE(system("touch /etc/.phone-write-probe 2>/dev/null"), 0);
}

TEST(Sandbox, PropertiesSharedWithShellTools) {
  ASSERT_EQ(system("setprop sim.test.shared 42"), 0);
  std::ifstream in("/sim/properties/sim.test.shared");
  std::string value;
  in >> value;
  EXPECT_EQ(value, "42");
  EXPECT_NE(sim_root::commandLog().find("setprop sim.test.shared 42\n"), std::string::npos);
}

TEST(Sandbox, PropertyReadsLikeThePhone) {
  struct Case {
    const char* set;  // nullptr: unset
    const char* expected;
  };
  const Case kCases[] = {{"v1", "v1"}, {"", "fallback"}, {nullptr, "fallback"}};
  for (const Case& c : kCases) {
    if (c.set) {
      ASSERT_EQ(system((std::string("setprop sim.test.read '") + c.set + "'").c_str()), 0);
    } else {
      sim_props::clear("sim.test.read");
    }
    char value[PROPERTY_VALUE_MAX] = "junk";
    EXPECT_EQ(property_get("sim.test.read", value, "fallback"),
              static_cast<int>(strlen(c.expected)));
    EXPECT_STREQ(value, c.expected) << (c.set ? c.set : "unset");
    // The shell tool agrees with the library.
    FILE* tool = popen("getprop sim.test.read fallback", "r");
    ASSERT_NE(tool, nullptr);
    char printed[128] = {};
    if (fgets(printed, sizeof(printed), tool) == nullptr) printed[0] = '\0';
    pclose(tool);
    EXPECT_EQ(std::string(printed), std::string(c.expected) + "\n") << (c.set ? c.set : "unset");
  }
}

// A reader never sees half of a change: every value read is one that was set.
TEST(Sandbox, PropertyReadDuringWritesIsWhole) {
  const std::string kLong(PROPERTY_VALUE_MAX - 1, 'L');
  const std::string kShort = "s";
  ASSERT_EQ(property_set("sim.test.torn", kShort.c_str()), 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); i++) property_set("sim.test.torn", (i % 2 ? kLong : kShort).c_str());
  });
  int torn = 0;
  for (int i = 0; i < 200000; i++) {
    char value[PROPERTY_VALUE_MAX];
    property_get("sim.test.torn", value, "unset");
    if (value != kLong && value != kShort) torn++;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0);
}

// A command started in the background, to tell whether it ends in time.
class Background {
 public:
  explicit Background(std::vector<std::string> argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    out_.reset(out[0]);
  }
  ~Background() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // True when it ended within `ms`; output() then holds what it printed.
  bool endsWithin(int ms) {
    if (pid_ <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{out_.get(), POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[256];
      const ssize_t n = read(out_.get(), buf, sizeof(buf));
      if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
        continue;
      }
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return true;
    }
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  unique_fd out_;
  std::string output_;
};

// A writer stopped between its two serial stores is waited for while it
// lives. Killed, its lock goes with it: readers answer the default instead
// of spinning forever, and the next write makes the slot whole again.
TEST(Sandbox, PropertyWriterKilledBetweenItsStoresHangsNoReader) {
  ASSERT_EQ(property_set("sim.test.dead", "old"), 0);
  const pid_t writer = property_writer::stalled("sim.test.dead", std::string(80, 'n').c_str());
  ASSERT_GT(writer, 0);
  Background waiting({"getprop", "sim.test.dead", "fallback"});
  EXPECT_FALSE(waiting.endsWithin(300)) << "read while its writer lived: " << waiting.output();
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(waiting.endsWithin(1000)) << "a reader waits on a dead writer";
  EXPECT_EQ(waiting.output(), "fallback\n");

  const auto started = std::chrono::steady_clock::now();
  char value[PROPERTY_VALUE_MAX];
  EXPECT_EQ(property_get("sim.test.dead", value, "fallback"), 8);
  EXPECT_STREQ(value, "fallback");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

  ASSERT_EQ(system("setprop sim.test.dead repaired"), 0);
  Background after({"getprop", "sim.test.dead", "fallback"});
  ASSERT_TRUE(after.endsWithin(1000)) << "the write left the slot odd";
  EXPECT_EQ(after.output(), "repaired\n");
  EXPECT_EQ(sim_props::get("sim.test.dead"), "repaired");
}

TEST(Sandbox, PropertyWriteRefusals) {
  struct Case {
    std::string name;
    std::string value;
    int result;
  };
  const Case kCases[] = {
      {"sim.test.limit", std::string(PROPERTY_VALUE_MAX - 1, 'v'), 0},
      {"sim.test.limit", std::string(PROPERTY_VALUE_MAX, 'v'), -1},  // too long: the old value stays
      {"sim.test/slash", "x", -1},
      {"", "x", -1},
      {std::string(151, 'n'), "long name", 0},
      {std::string(152, 'n'), "x", -1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(property_set(c.name.c_str(), c.value.c_str()), c.result) << c.name << "=" << c.value;
  }
  EXPECT_EQ(sim_props::get("sim.test.limit"), std::string(PROPERTY_VALUE_MAX - 1, 'v'));
  EXPECT_EQ(sim_props::get(std::string(151, 'n')), "long name");
}

// Checked without sending anything: the namespace has the loopback
// interface alone and no IPv4 route out of it.
TEST(Sandbox, NoNetworkBeyondLoopback) {
  std::ifstream dev("/proc/net/dev");
  ASSERT_TRUE(dev.good());
  std::vector<std::string> interfaces;
  for (std::string line; std::getline(dev, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;  // the two header lines
    const size_t first = line.find_first_not_of(' ');
    interfaces.push_back(line.substr(first, colon - first));
  }
  EXPECT_EQ(interfaces, std::vector<std::string>{"lo"});

  std::ifstream route("/proc/net/route");
  ASSERT_TRUE(route.good());
  std::string header, entry;
  std::getline(route, header);
  EXPECT_FALSE(std::getline(route, entry)) << "route out of the phone: " << entry;
}

}  // namespace
