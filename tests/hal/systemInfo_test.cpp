// System information: the configured command lines and the dual-camera
// calibration flag, the two low bits of the flag file's first byte.
#include "hal/systemInfo.h"

#include <gtest/gtest.h>

#include "hal/hal_fixture.h"

namespace {

// The same path as camera_flag in kConf; the tests write the file here and the class finds it
// through the configuration.
const char* const kFlagFile = "/mnt/vendor/persist/camera/dualcam_cali_flag";

const char* const kConf = R"({"systemInfo": {
  "camera_flag": "/mnt/vendor/persist/camera/dualcam_cali_flag",
  "attastation_key": "keytool attest",
  "wechat_cmd": "keytool wechat",
  "widewine_key": "keytool drm",
  "voucher_key": "keytool voucher"
}})";

TEST(SystemInfo, TheFlagIsTheFirstBytesLowBits) {
  auto conf = hal_test::confOf(kConf);
  systemInfo info(conf.get());
  struct Case {
    std::string bytes;
    int flag;
  };
  // The byte is masked, not parsed as a digit. "1" is 0x31 and gives 1, "3" is 0x33 and gives 3,
  // and 0x06 is binary 110 and gives 2. The zero byte needs its explicit length, since
  // std::string("\0") would be empty and repeat the last row.
  const Case kCases[] = {
      {"1", 1},
      {std::string("\x06", 1), 2},
      {"3\n", 3},
      {std::string("\0", 1), 0},
      {"", 0},  // uncalibrated: no byte is no flag
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    sim_root::writeNode(kFlagFile, c.bytes);
    // Two rows expect the flag 0, so without clearing, the line logged by the first could satisfy
    // the second.
    sim_log::clear();
    EXPECT_EQ(info.getDCameraCalFlag(), c.flag);
    EXPECT_TRUE(sim_log::containsPart("DCameraCalFlag = " + std::to_string(c.flag)));
  }
  sim_root::removeNode(kFlagFile);
  // A missing file gives 0 just like an empty one. Only the log tells them apart.
  EXPECT_EQ(info.getDCameraCalFlag(), 0);
  EXPECT_TRUE(sim_log::containsPart(std::string("open ") + kFlagFile + " fali"));
}

TEST(SystemInfo, CommandLinesComeFromTheSection) {
  auto conf = hal_test::confOf(kConf);
  systemInfo info(conf.get());
  EXPECT_EQ(info.getWechatCmd(), "keytool wechat");
  EXPECT_EQ(info.attastation_key, "keytool attest");
  EXPECT_EQ(info.widewine_key, "keytool drm");
  EXPECT_EQ(info.voucher_key, "keytool voucher");
  // The result is -1 with the section filled in, and again below with nothing usable configured.
  EXPECT_EQ(info.get_keybox_flag(), -1);
}

TEST(SystemInfo, UnconfiguredKeysAreLogged) {
  // An array is not accepted as a command line: the key is logged like the missing ones and its
  // value stays empty.
  auto conf = hal_test::confOf(R"({"systemInfo": {"wechat_cmd": ["a"]}})");
  systemInfo info(conf.get());
  for (const char* line : {"camera_flag config err.", "attastation_key config err.",
                           "wechat_cmd config err.", "widewine_key config err.",
                           "voucher_key config err."})
    EXPECT_TRUE(sim_log::containsPart(line)) << line;
  EXPECT_EQ(info.getWechatCmd(), "");
  EXPECT_EQ(info.getDCameraCalFlag(), 0);
  EXPECT_EQ(info.get_keybox_flag(), -1);
}

}  // namespace
