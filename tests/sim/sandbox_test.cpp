// The phone's root is private: what a test writes at a fixed path and the
// machine commands it runs stay inside.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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

TEST(Sandbox, NoNetworkBeyondLoopback) {
  EXPECT_NE(system("getent ahosts example.com >/dev/null 2>&1 && "
                   "timeout 2 bash -c 'exec 3<>/dev/tcp/1.1.1.1/53' 2>/dev/null"),
            0);
}

}  // namespace
