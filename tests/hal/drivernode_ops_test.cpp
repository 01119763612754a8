// Charging control, SAR, vibrator calibration, the SD card write test and
// the address files over nodes the test writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "control/hardwareinfo_control.h"
#include "hal/drivernode.h"
#include "hal/hal_fixture.h"
#include "utils/proc_utils.h"

namespace {

// These two fixed paths take precedence over the configured start_charge and stop_charge nodes.
constexpr const char* kStartTest = "/sys/class/power_supply/battery/StartCharging_Test";
constexpr const char* kStopTest = "/sys/class/power_supply/battery/StopCharging_Test";

std::string node(const std::string& key) { return "/sys/ops/" + key; }

class DriverOps : public testing::Test {
 protected:
  void SetUp() override {
    sim_hwinfo::writeTable("");
    hal_test::writeConfig(R"({"driver_node": {
        "start_charge": "/sys/ops/start_charge", "stop_charge": "/sys/ops/stop_charge",
        "sar_wifi_status": "/sys/ops/sar_wifi", "sar_tel_status": "/sys/ops/sar_tel",
        "sar_enable_node": "/sys/ops/sar_enable", "sar_enable_value": "5",
        "sar_caliresult": "/sys/ops/sar_cali", "vibrator_osc_cali_qz": "/sys/ops/osc",
        "vibrator_cali": "/sys/ops/vib_cali", "wifi_file": "wifi/wlan_mac.bin",
        "bt_file": "bluetooth/bt_addr"}})");
    // Puts an entry in /sys/ops so that the folder is there even for a test in which the tested
    // code is the first to write a node.
    sim_root::writeNode(node(".keep"), "");
    // The charge test leaves both of these behind, and while they exist the configured nodes are
    // not used.
    sim_root::removeNode(kStartTest);
    sim_root::removeNode(kStopTest);
    sim_log::clear();
  }
};

TEST_F(DriverOps, ChargeNodesAreReadNotWritten) {
  interfaceConf conf;
  drivernode dn(&conf);
  // One row per direction, holding the operation, its two possible nodes and the log lines it
  // gives on success, on a failed open and on a failed read.
  struct Step {
    bool (drivernode::*op)();
    const char* testNode;
    const char* configured;
    const char* done;
    const char* openFailed;
    const char* readFailed;
  };
  const Step kSteps[] = {
      {&drivernode::startCharg, kStartTest, "/sys/ops/start_charge", "StartCharger:%s\n",
       "Open startcharger fail\n", "read startcharger fail\n"},
      {&drivernode::stopCharg, kStopTest, "/sys/ops/stop_charge", "StopCharger:%s\n",
       "Open stopcharger fail\n", "read stopcharger fail\n"},
  };
  // Fills in the format by hand: it keeps what precedes %s and adds the text and a newline, so
  // "StartCharger:%s\n" with "1" gives "StartCharger:1\n".
  auto doneLine = [](const char* format, const std::string& text) {
    const std::string f = format;
    return f.substr(0, f.find("%s")) + text + "\n";
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.configured);
    sim_root::removeNode(s.configured);
    sim_log::clear();
    EXPECT_FALSE((dn.*s.op)());
    EXPECT_TRUE(sim_log::logged("", s.openFailed));

    sim_root::writeNode(s.configured, "1\n\n");
    EXPECT_TRUE((dn.*s.op)());
    // Both trailing newlines of "1\n\n" are gone from the logged value.
    EXPECT_TRUE(sim_log::logged("", doneLine(s.done, "1")));
    // The node still holds its text, so the operation reports what it finds and does not switch
    // charging by writing.
    EXPECT_EQ(sim_root::readNode(s.configured), "1\n\n");

    // Only the first nine bytes are kept.
    sim_root::writeNode(s.configured, "0123456789ABC");
    EXPECT_TRUE((dn.*s.op)());
    EXPECT_TRUE(sim_log::logged("", doneLine(s.done, "012345678")));

    // An empty node opens but yields no bytes, so it ends in the read failure and not the open
    // failure.
    sim_root::writeNode(s.configured, "");
    EXPECT_FALSE((dn.*s.op)());
    EXPECT_TRUE(sim_log::logged("", s.readFailed));

    // The battery's own test node wins over the configured one.
    sim_root::writeNode(s.testNode, "2\n");
    // The configured node is still empty and would fail, so success here can only come from the
    // battery's test node.
    EXPECT_TRUE((dn.*s.op)());
    EXPECT_TRUE(sim_log::logged("", std::string("path = ") + s.testNode));
    EXPECT_TRUE(sim_log::logged("", doneLine(s.done, "2")));
  }
}

TEST_F(DriverOps, SarStateEnableAndCalibration) {
  interfaceConf conf;
  drivernode dn(&conf);
  sim_root::writeNode(node("sar_wifi"), "1\n");
  sim_root::writeNode(node("sar_tel"), "2x\n");
  // -7 is neither a reading used here nor the fallback 0, so it shows that both outputs are really
  // written.
  int wifi = -7, tel = -7;
  dn.getSarStatus(&wifi, &tel);
  EXPECT_EQ(wifi, 1);
  EXPECT_EQ(tel, 2);
  // Text without leading digits and a missing node both give 0, replacing the 1 and 2 left by the
  // first call.
  sim_root::writeNode(node("sar_tel"), "near");
  sim_root::removeNode(node("sar_wifi"));
  dn.getSarStatus(&wifi, &tel);
  EXPECT_EQ(wifi, 0);
  EXPECT_EQ(tel, 0);

  EXPECT_TRUE(dn.sar_Enable(true));
  EXPECT_EQ(sim_root::readNode(node("sar_enable")), "5");
  // Switching off writes a plain "0"; only the text for switching on comes from the config.
  EXPECT_TRUE(dn.sar_Enable(false));
  EXPECT_EQ(sim_root::readNode(node("sar_enable")), "0");

  // The enable text goes to both nodes; the result node is read a second later.
  sim_root::writeNode(node("sar_cali"), "old");
  // No driver answers here, so the value read back is the "5" that the call itself wrote over
  // "old".
  EXPECT_EQ(dn.get_Sar_Cali(), "5");
  EXPECT_EQ(sim_root::readNode(node("sar_enable")), "5");
  EXPECT_TRUE(sim_log::logged("", "read_file:/sys/ops/sar_cali   result=5"));
}

TEST(DriverOpsUnconfigured, SarNeedsBothKeys) {
  sim_hwinfo::writeTable("");
  hal_test::writeConfig(R"({"driver_node": {"sar_wifi_status": "/sys/ops/sar_wifi",
                           "sar_enable_node": "/sys/ops/sar_enable"}})");
  sim_root::writeNode("/sys/ops/sar_wifi", "1");
  sim_root::writeNode("/sys/ops/sar_enable", "x");
  interfaceConf conf;
  drivernode dn(&conf);
  sim_log::clear();
  int wifi = -7, tel = -7;
  dn.getSarStatus(&wifi, &tel);
  // The Wi-Fi node holds 1, but without the key for the other sensor neither node is used and both
  // outputs become 0.
  EXPECT_EQ(wifi, 0);
  EXPECT_EQ(tel, 0);
  EXPECT_TRUE(sim_log::logged("", "sar_wifi  sar_tel is empty"));
  EXPECT_FALSE(dn.sar_Enable(false));
  EXPECT_TRUE(sim_log::logged("", "sar_enable_value is empty, not need sar_enable."));
  // With no enable value configured, even switching off leaves the node untouched.
  EXPECT_EQ(sim_root::readNode("/sys/ops/sar_enable"), "x");
  EXPECT_EQ(dn.get_Sar_Cali(), "");
  EXPECT_TRUE(sim_log::logged("", "sar_caliresult is empty"));
  EXPECT_EQ(dn.get_VibOscCal(), "");
  EXPECT_TRUE(sim_log::logged("", "vibrator_osc is empty"));
  // Unlike the two calibration getters above, which return an empty string, this one answers "err"
  // when its key is missing.
  EXPECT_EQ(dn.get_vibrator(), "err");
}

TEST_F(DriverOps, OscillationCalibrationPollsForItsFlag) {
  interfaceConf conf;
  drivernode dn(&conf);
  // The driver answers the "1" with its flag after a while.
  std::atomic<bool> stop{false};
  // Stands in for the driver: it waits until the code under test has written "1", then takes 300
  // ms before it publishes the flag. With rereads 200 ms apart, that means about two sleeps.
  std::thread driver([&] {
    while (!stop && sim_root::readNode(node("osc")) != "1") usleep(20 * 1000);
    usleep(300 * 1000);
    sim_root::writeNode(node("osc"), "f0=170,lra_calib_flag=1\n");
  });
  sim_root::writeNode(node("osc"), "idle");
  EXPECT_EQ(dn.get_VibOscCal(), "f0=170,lra_calib_flag=1");
  // Ends the thread's wait in case "1" was never written, since join would otherwise hang. The
  // check above is an EXPECT because returning early with the thread still joinable would end the
  // process.
  stop = true;
  driver.join();
  const int sleeps = sim_log::countLogged("", "read vibrator_osc is sleeping...200ms\n");
  EXPECT_GE(sleeps, 1);
  EXPECT_LT(sleeps, 10);
}

TEST_F(DriverOps, OscillationCalibrationGivesUpAfterFiftyRereads) {
  interfaceConf conf;
  drivernode dn(&conf);
  // Nothing answers, so the result is the "1" the call wrote itself, returned after 50 sleeps of
  // 200 ms, about ten seconds. A non-empty result therefore does not mean that calibration
  // finished.
  EXPECT_EQ(dn.get_VibOscCal(), "1");
  EXPECT_EQ(sim_log::countLogged("", "read vibrator_osc is sleeping...200ms\n"), 50);
}

TEST_F(DriverOps, VibratorCalibrationText) {
  interfaceConf conf;
  drivernode dn(&conf);
  // Only one trailing newline is removed, so "170 180\n\n" keeps its second one. An empty node
  // gives an empty string, while a missing one gives "err".
  const struct {
    const char* text;  // nullptr: node missing
    const char* expected;
  } kCases[] = {{"170\n", "170"}, {"170 180\n\n", "170 180\n"}, {"", ""}, {nullptr, "err"}};
  for (const auto& c : kCases) {
    if (c.text) sim_root::writeNode(node("vib_cali"), c.text);
    else sim_root::removeNode(node("vib_cali"));
    EXPECT_EQ(dn.get_vibrator(), c.expected) << (c.text ? c.text : "(missing)");
  }
  EXPECT_TRUE(sim_log::logged("", "get_vibrator:==test error==get_vibrator is null,"));
}

TEST_F(DriverOps, SdCardWriteTestLeavesNothingBehind) {
  interfaceConf conf;
  drivernode dn(&conf);
  // The results are ignored because the folders may already exist.
  mkdir("/storage", 0755);
  mkdir("/storage/sdcard1", 0755);
  // The leftover file gives the first delete something to remove; the second delete removes the
  // file the test itself wrote.
  sim_root::writeNode("/storage/sdcard1/SDCard_test.txt", "stale");
  EXPECT_TRUE(dn.write_read_sdcard("/storage/sdcard1"));
  EXPECT_FALSE(sim_root::exists("/storage/sdcard1/SDCard_test.txt"));
  EXPECT_TRUE(sim_log::logged("", "1--delete success!"));
  EXPECT_TRUE(sim_log::logged("", "2--delete success!"));
  EXPECT_TRUE(sim_log::containsPart("--write_file success! buf="));

  EXPECT_FALSE(dn.write_read_sdcard("/storage/missing"));
  EXPECT_TRUE(sim_log::logged("", "--write_file  fail"));
  // The path is 129 characters long and names no existing folder; it must end in false as well.
  EXPECT_FALSE(dn.write_read_sdcard("/storage/" + std::string(120, 'd')));
}

TEST_F(DriverOps, TheProfilePhoneHasAnSdCard) {
  // The default phone boots from UFS, so its SD card is mmcblk0.
  EXPECT_EQ(sdcard_test(), 1);
  // With only sda listed there is no mmcblk0 entry, so the card counts as absent.
  sim_root::writeNode("/proc/partitions", "major minor  #blocks  name\n 8 0 1000 sda\n");
  EXPECT_EQ(sdcard_test(), 0);
}

TEST_F(DriverOps, AddressFilesUnderTheirPrefixes) {
  interfaceConf conf;
  drivernode dn(&conf);
  EXPECT_TRUE(dn.set_wifi_address("02:1A:7E:30:42:5C"));
  // The config holds relative names: the Wi-Fi file goes under /mnt/vendor/efs and the Bluetooth
  // file under /efs.
  EXPECT_EQ(sim_root::readNode("/mnt/vendor/efs/wifi/wlan_mac.bin"), "02:1A:7E:30:42:5C");
  EXPECT_EQ(dn.get_wifi_address(), "02:1A:7E:30:42:5C");
  // The file has to go first, because rmdir removes only an empty folder.
  sim_root::removeNode("/efs/bluetooth/bt_addr");
  rmdir("/efs/bluetooth");
  EXPECT_TRUE(dn.set_bt_address("02:1A:7E:30:42:5D"));  // its folder is made
  EXPECT_EQ(dn.get_bt_address(), "02:1A:7E:30:42:5D");
}

}  // namespace
