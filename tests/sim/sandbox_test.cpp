// The phone's root is private: what a test writes at a fixed path and the
// machine commands it runs stay inside.
#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "control/property_control.h"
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
