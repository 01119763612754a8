// Factory groups 9, 12, 13 and 14: the router words, the properties and the
// shell commands they use and the replies they build; the exported GPIO,
// SIM-test and sensors-module helpers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ata_qcom/diag_fac_device.h"
#include "control/property_control.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/sim_root.h"

namespace {

using diag_test::facRequest;
using diag_test::facStatusReply;
using diag_test::le16;
using diag_test::Packet;
using diag_test::send;
using sim_log::logged;

// Ends in a slash because file names are appended to it directly.
constexpr const char kPersist[] = "/mnt/vendor/persist/";

class FacDevice : public diag_test::RoutedTest {};

TEST_F(FacDevice, RadioTestModeAndWlanFile) {
  // The log is compared as a whole below, so commands from earlier tests have to be dropped first.
  sim_root::clearCommandLog();
  EXPECT_EQ(facStatusReply(9, 0, 20, 0), send(facRequest(9, 0)));
  EXPECT_EQ("insmod /vendor/lib/modules/wlan.ko con_mode=5\n", sim_root::commandLog());
  // On Android, setting `ctl.start` asks init to start the named service, so the property's value
  // shows which service was requested.
  EXPECT_EQ("ptt_ffbm", sim_props::get("ctl.start"));

  // The property may still be set from elsewhere. Unset must give status 1 and "true" status 0.
  sim_props::clear("persist.wcnss.ftm");
  EXPECT_EQ(facStatusReply(9, 3, 20, 1), send(facRequest(9, 3)));
  sim_props::set("persist.wcnss.ftm", "true");
  EXPECT_EQ(facStatusReply(9, 3, 20, 0), send(facRequest(9, 3)));

  const std::string target = std::string(kPersist) + "WCNSS_qcom_wlan_nv.bin";
  sim_root::writeNode(std::string(kPersist) + "WCNSS_qcom_wlan_nv_l.bin", "low band");
  // Payload 1 copies the _l file over the target. The reply is 17 bytes long, so it ends with the
  // status at offset 16.
  EXPECT_EQ(facStatusReply(9, 4, 17, 0), send(facRequest(9, 4, 0, {1})));
  EXPECT_EQ("low band", sim_root::readNode(target));
  EXPECT_TRUE(logged("qendiag_fac_set_wifi_bin", "FTM_WIFI_LOW_SET status = 0"));
  // With the _h file gone, payload 0 must fail and leave the target as the earlier copy made it,
  // so a failed switch does not destroy the file in use.
  sim_root::removeNode(std::string(kPersist) + "WCNSS_qcom_wlan_nv_h.bin");
  EXPECT_EQ(facStatusReply(9, 4, 17, 1), send(facRequest(9, 4, 0, {0})));
  EXPECT_EQ("low band", sim_root::readNode(target));
  // Payload 2 names neither file, and the emptied log shows that it is refused without running a
  // command.
  sim_root::clearCommandLog();
  EXPECT_EQ(facStatusReply(9, 4, 17, 1), send(facRequest(9, 4, 0, {2})));
  EXPECT_EQ("", sim_root::commandLog());
}

TEST_F(FacDevice, RouterWords) {
  // One radio reported as true is enough for status 0, even though wifi is false.
  table.script("check_wifi_bt_gps_status", 0, "wifi:false bt:true");
  table.script("close_wifi", 0, "");
  table.script("wcn_enable_wlan", 0, "");
  table.script("wcn_enable_gps", 1, "");
  table.script("simIsOk,1", 0, "pass");
  // The reply has 36 bytes, so 19 characters fit from offset 17 and the trailing "extra" is cut.
  table.script("sensor,acc", 0, "acc: x=0.01 y=0.02 z=9.81 extra");
  // A result of 1 makes the reading void: the text is not copied and the reply stays zero after
  // the status.
  table.script("sensor,pressure", 1, "1013.2");
  // The next three answers are longer than their replies can take: 40 characters are cut to 32 in
  // 49 bytes, 70 to 64 in 84 bytes and 1100 to 1027 in 1044 bytes.
  table.script("cpufeatureid", 0, std::string(40, 'F'));
  table.script("fp_uid", 1, "none");
  table.script("hwinfo,flash", 0, std::string(70, 'h'));
  table.script("hwinfo,check", 0, std::string(1100, 'c'));
  // Some words are left unscripted on purpose: the first SIM and the gyroscope are still asked for
  // and end in status 1. A choice outside the known ones gives the same status but asks nothing.
  diag_test::expectRouted(table, {
      {"radios enabled", facRequest(9, 1), facStatusReply(9, 1, 20, 0),
       {"query check_wifi_bt_gps_status"}},
      {"close wifi", facRequest(9, 2), facStatusReply(9, 2, 20, 0), {"ctrl close_wifi"}},
      {"enable wlan", facRequest(9, 5, 0, {2}), facStatusReply(9, 5, 17, 0),
       {"ctrl wcn_enable_wlan"}},
      {"enable gps failed", facRequest(9, 5, 0, {3}), facStatusReply(9, 5, 17, 1),
       {"ctrl wcn_enable_gps"}},
      {"choice 4", facRequest(9, 5, 0, {4}), facStatusReply(9, 5, 17, 1), {}},
      {"second SIM", facRequest(12, 4), facStatusReply(12, 4, 20, 0), {"query simIsOk,1"}},
      {"first SIM unanswered", facRequest(12, 3), facStatusReply(12, 3, 20, 1),
       {"query simIsOk,0"}},
      {"accelerometer cut to 19", facRequest(13, 0), facStatusReply(13, 0, 36, 0,
       "acc: x=0.01 y=0.02 "), {"query sensor,acc"}},
      {"pressure reading failed", facRequest(13, 9), facStatusReply(13, 9, 36, 1),
       {"query sensor,pressure"}},
      {"gyroscope word", facRequest(13, 2), facStatusReply(13, 2, 36, 1), {"query sensor,gyro"}},
      {"feature id cut to 32", facRequest(13, 4, 0, {0}),
       facStatusReply(13, 4, 49, 0, std::string(32, 'F')), {"query cpufeatureid"}},
      {"fingerprint id failed", facRequest(13, 4, 0, {4}), facStatusReply(13, 4, 49, 1),
       {"query fp_uid"}},
      {"device id 7", facRequest(13, 4, 0, {7}), facStatusReply(13, 4, 49, 1), {}},
      {"item 8 asks the flash word", facRequest(14, 0, 0, le16(8)),
       facStatusReply(14, 0, 84, 0, std::string(64, 'h')), {"query hwinfo,flash"}},
      {"item 18 asks nothing", facRequest(14, 0, 0, le16(18)), facStatusReply(14, 0, 84, 1), {}},
      {"check report cut to 1027", facRequest(14, 2),
       facStatusReply(14, 2, 1044, 0, std::string(1027, 'c')), {"query hwinfo,check"}},
  });
  // The log is read after all the rows have run, so these checks show that a message was written,
  // not which row wrote it.
  EXPECT_TRUE(logged("qendiag_fac_check_wifi_bt_gps_status", "wifi or bt or gps is enabled "));
  EXPECT_TRUE(logged("qendiag_fac_dev_info", "id error."));
  EXPECT_TRUE(logged("qendiag_fac_dev_info", "error:at result:1 "));
}

// The two tray bytes follow the number in the answer and not the router's result: "4" with result
// 0 gives 1 and 1, while "7" with result 1 gives 0 and 0. Text without a number gives the same
// bytes as "0".
TEST_F(FacDevice, SimTrayStates) {
  const struct {
    int32_t result;
    const char* answer;
    uint8_t first;
    uint8_t second;
  } cases[] = {
      {0, "0", 0, 0}, {1, "1", 1, 0}, {0, "4", 1, 1}, {0, "5", 0, 1},
      {0, "6", 1, 0}, {1, "7", 0, 0}, {0, "9", 1, 0}, {0, "tray", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // The same word is scripted again for each case, and the request after it must get the new
    // answer.
    table.script("simtrayCard", c.result, c.answer);
    Packet expected = facStatusReply(12, 0, 22, c.first);
    // The helper fills only offset 16. The second byte goes to 17, where other replies begin their
    // text.
    expected[17] = c.second;
    EXPECT_EQ(expected, send(facRequest(12, 0)));
  }
}

TEST_F(FacDevice, SdCardAndSimDetection) {
  // The default phone lists its SD card.
  EXPECT_EQ(facStatusReply(12, 1, 20, 0), send(facRequest(12, 1)));
  // The result 2 must arrive unchanged as the status and not be reduced to pass or fail.
  table.script("SIMCARD_DETECT", 2, "");
  EXPECT_EQ(facStatusReply(12, 2, 20, 2), send(facRequest(12, 2)));
  // An assertion rather than an expectation, because `back()` below needs a list that is not
  // empty.
  ASSERT_EQ(std::vector<std::string>{"runcase SIMCARD_DETECT"}, table.offered());
  EXPECT_EQ(24, table.seen.back().cmd);
}

// The answered text is copied whatever the result; the status is the result.
TEST_F(FacDevice, GrdmIdIsARawAtWord) {
  const struct Case {
    int32_t result;
    const char* text;
    uint8_t status;
  } kCases[] = {{0, "+GRDMTEST:0,0,OK", 0}, {3, "+GRDMTEST:ERROR", 3}, {256, "busy", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.result);
    table.clear();
    table.script("GRDMTEST=0,0", c.result, c.text);
    const Packet req = facRequest(14, 0);
    auto* rsp = static_cast<uint8_t*>(qendiag_fac_grdm_id(const_cast<uint8_t*>(req.data()),
                                                          static_cast<uint16_t>(req.size())));
    ASSERT_NE(nullptr, rsp);
    EXPECT_EQ(facStatusReply(14, 0, 84, c.status, c.text), Packet(rsp, rsp + 84));
    EXPECT_EQ(std::vector<std::string>{" GRDMTEST=0,0"}, table.offered());
  }
}

TEST(FacDeviceHelpers, GpioValue) {
  // The export node is relative to the working directory, "/" in the suites.
  ASSERT_EQ(0, chdir("/"));
  sim_root::writeNode("/sys/class/gpio/export", "");
  // The test lays out the value node itself, as the kernel would do once the number is exported.
  sim_root::writeNode("/sys/class/gpio/gpio33/value", "1\n");
  char* value = get_gpio_status("33");
  // Stops the test on null, because the string comparison and the release below need a real
  // string. The caller owns the result and must free it.
  ASSERT_NE(nullptr, value);
  EXPECT_STREQ("1", value);
  free(value);
  // The number is written to the export node without a newline, and the newline read from the
  // value node is stripped from the result.
  EXPECT_EQ("33", sim_root::readNode("/sys/class/gpio/export"));
  EXPECT_TRUE(sim_log::containsPart("get_gpio_status is ok,gpio33 value is 1"));
  // Only a number names a GPIO.
  EXPECT_EQ(nullptr, get_gpio_status("../../../efs/sn"));
  EXPECT_EQ(nullptr, get_gpio_status(""));
}

TEST(FacDeviceHelpers, SimTestOutput) {
  sim_root::writeNode("/cache/FTM_AP/sim_output.txt",
                      "# sim test\nCARD0\ncard state Present\nCARD1\ncard state Absent\n"
                      "CARD2\ncard state Present\n");
  // Each state comes from the line after its card's heading: CARD0 gives 1 and CARD1 gives 0. The
  // third card is present but must not change the first two entries.
  const int* state = simcard_start_test();
  EXPECT_EQ(1, state[0]);
  EXPECT_EQ(0, state[1]);
  // This message marks a heading that was found, not an inserted card, since CARD1 is absent.
  EXPECT_TRUE(sim_log::containsPart("FFBM SIM: card found : CARD1"));
  sim_root::removeNode("/cache/FTM_AP/sim_output.txt");
  state = simcard_start_test();
  // The entry was 1 after the first call, so 0 here proves that the states are reset even when the
  // file cannot be opened.
  EXPECT_EQ(0, state[0]);
  EXPECT_TRUE(sim_log::contains("open fail"));
}

TEST(FacDeviceHelpers, DeleteSimTestFiles) {
  const std::string dir = "/cache/FTM_AP/";
  sim_root::writeNode(dir + "sim_output.txt", "x");
  sim_root::writeNode(dir + "keep.txt", "x");
  // A file outside the directory for the link to point at, so that a deletion which followed the
  // link would be noticed.
  sim_root::writeNode("/data/target", "x");
  ASSERT_EQ(0, symlink("/data/target", (dir + "sim_link").c_str()));
  mkdir((dir + "sim_dir").c_str(), 0755);
  // Only sim_output.txt may go. keep.txt is spared by its name, and the link and the directory are
  // spared by their type although their names begin with "sim_".
  EXPECT_EQ(0, delete_sim_test_files(dir.c_str()));
  EXPECT_FALSE(sim_root::exists(dir + "sim_output.txt"));
  EXPECT_TRUE(sim_root::exists(dir + "keep.txt"));
  EXPECT_TRUE(sim_root::exists(dir + "sim_dir"));
  struct stat st;
  // lstat looks at the link itself, so this holds only if the link was not removed.
  EXPECT_EQ(0, lstat((dir + "sim_link").c_str(), &st));
  EXPECT_TRUE(sim_root::exists("/data/target"));
  // A directory that does not exist counts as nothing to delete and gives 0.
  EXPECT_EQ(0, delete_sim_test_files("/no/such/dir/"));
}

TEST(FacDeviceHelpers, SensorNameFromTheHardwareModule) {
  // The marker text shows whether a failed lookup writes to the caller's buffer. It must not.
  char out[64] = "untouched";
  sim_root::removeNode("/vendor/lib64/hw/sensors.default.so");
  get_sensor_info(out, 8);
  EXPECT_STREQ("untouched", out);
  EXPECT_TRUE(sim_log::contains("No such file or directory\n"));

  // The results are not checked, since the directories may exist already. If one is really
  // missing, the symlink below fails and stops the test.
  mkdir("/vendor/lib64", 0755);
  mkdir("/vendor/lib64/hw", 0755);
  ASSERT_EQ(0, symlink(SIM_SENSORS_MODULE, "/vendor/lib64/hw/sensors.default.so"));
  // Drops the messages of the failed lookup, so the log checks below see the calls with the module
  // in place.
  sim_log::clear();
  get_sensor_info(out, 8);
  EXPECT_STREQ("lx11", out);
  get_sensor_info(out, 1);
  // The buffer gets only the part of the name before the space, while the log line has the full
  // "vq260 Accelerometer".
  EXPECT_STREQ("vq260", out);
  EXPECT_TRUE(sim_log::contains("sensor name:vq260 Accelerometer"));
  EXPECT_FALSE(sim_log::containsPart("Wakeup Secondary"));
}

}  // namespace
