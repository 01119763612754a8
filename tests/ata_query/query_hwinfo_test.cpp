// "hwinfo": item selection and the device check report over the
// "checkdeviceinfo" section of the phone's configuration.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "control/property_control.h"
#include "query_fixture.h"
#include "support/sim_root.h"

using namespace query_test;

namespace {

// Path of the configuration inside the simulated root; the tests replace the whole file rather
// than editing it.
const char* kConfFile = "/vendor/etc/velqari/factoryInterfaceConfig.json";

// Takes the bare members, without the outer braces, so writeSection("\"lcd\": null") leaves a
// section with that one key and no other sections.
void writeSection(const std::string& members) {
  sim_root::writeNode(kConfFile, "{\n  \"checkdeviceinfo\": {" + members + "}\n}\n");
}

TEST_F(QueryTest, HwinfoItemPicksTheFirstMatchingPart) {
  const struct {
    const char* item;
    int position;
    const char* arg;  // argument of the call, or nullptr for none
  } cases[] = {
      {"tp_sub", fi::get_subTPInfo, nullptr},   {"tp", fi::get_TPInfo, nullptr},
      {"lcd_sub", fi::get_subLcdInfo, nullptr}, {"lcd", fi::get_LcdInfo, nullptr},
      {"main_lcd", fi::get_LcdInfo, nullptr},   {"flash_fw", fi::get_Flash_fw, nullptr},
      {"flash", fi::get_FlashInfo, nullptr},    {"pmicrevision3", fi::getChargeIC_Info, "3"},
      {"pmicrevision2", fi::getChargeIC_Info, "2"}, {"pmicrevision", fi::getChargeIC, nullptr},
      {"nfc", fi::get_nfc_sensor_model, nullptr},       {"ufs_id", fi::get_ufsId, nullptr},
      {"lcd_tp", fi::get_TPInfo, nullptr},  // "tp" is tried before "lcd"
  };
  for (const auto& c : cases) {
    fi->clearCalls();
    sim_log::clear();
    const std::string text = std::string("hw-") + c.item;
    answerText(c.position, text);
    const Reply r = ask(std::string("hwinfo,") + c.item);
    EXPECT_EQ(r.serial, text) << c.item;
    EXPECT_EQ(fi->calls().size(), 1u) << c.item;
    const std::vector<std::string> args = argsAt(c.position);
    if (c.arg) {
      EXPECT_EQ(args, std::vector<std::string>{c.arg}) << c.item;
    }
    EXPECT_TRUE(sim_log::logged("", "hwinfo:" + text)) << c.item;

    answerText(c.position, "");
    EXPECT_FALSE(ask(std::string("hwinfo,") + c.item).served) << c.item;
  }
}

TEST_F(QueryTest, HwinfoFingerprintAnswersTheVendorProperty) {
  sim_props::set("persist.vendor.sys.fp.vendor", "goodix");
  EXPECT_EQ(ask("hwinfo,fingerprint").serial, "goodix");
  sim_props::clear("persist.vendor.sys.fp.vendor");
  // A missing vendor is "fail" here, whereas the device check report shows it as "null".
  EXPECT_EQ(ask("hwinfo,fingerprint").serial, "fail");
  EXPECT_TRUE(fi->calls().empty());
}

// In report order: reportOf pairs label i with value i. Some labels differ from their
// configuration keys, for example "depCam:" shows mainCam2 and "sub_front:" shows sub_FrontCam.
const char* const kLabels[] = {
    "lcd:", "sub_lcd:", "tp:", "sub_tp:", "ROM:", "RAM:", "mainCam:", "depCam:", "macroCam:",
    "wideCam:", "irCam:", "frontCam:", "sub_front:", "smartpa:", "short_distance:", "nfc:",
    "gravity:", "proxity:", "magnetic:", "gyro:", "hall:", "pressure:", "fingerPrint:", "sar:",
    "batteryId:",
};

// Takes at most 25 values, one per label; more would read past the end of the labels. Two values
// "A" and "B" give "lcd:A\rsub_lcd:B\r".
std::string reportOf(const std::vector<std::string>& values) {
  std::string report;
  for (size_t i = 0; i < values.size(); ++i) report += kLabels[i] + values[i] + "\r";
  return report;
}

TEST_F(QueryTest, DeviceCheckReportShowsSupportedDevicesAndFixedTexts) {
  writeSection(
      "\"lcd\": \"support\", \"sub_lcd\": \"BOE-fixed\", \"tp\": \"support\","
      "\"sub_tp\": \"\", \"rom\": \"support\", \"ram\": 8,"
      "\"mainCam\": \"support\", \"mainCam2\": \"none\", \"macroCam\": \"support\","
      "\"wideCam\": \"\", \"irCam\": \"support\", \"frontCam\": \"support\","
      "\"sub_FrontCam\": \"no\", \"smartpa\": \"support\", \"short_distance\": \"support\","
      "\"nfc\": \"nfc-fixed\", \"gravity\": \"support\", \"proxity\": \"support\","
      "\"magnetic\": \"support\", \"gyro\": \"support\", \"hall\": \"support\","
      "\"pressure\": \"no\", \"fingerprint\": \"support\", \"sar\": [\"support\"],"
      "\"batteryId\": \"fixed-battery\","
      "\"qcom\": {\"short_distance\": \"qcom-fm\"}");
  answerText(fi::get_LcdInfo, "XYZ");
  answerText(fi::get_TPInfo, "");  // supported but silent: "null"
  answerInt(fi::getRomSize, 128);
  fi->answer(fi::get_MainCameraInfo).texts = {"imx766", "id", "efuse", "sensor"};
  fi->answer(fi::get_MacroCameraInfo).texts = {""};
  fi->answer(fi::get_IRCameraInfo).texts = {"ir-cam"};
  fi->answer(fi::get_SubCameraInfo).texts = {"s5k3p9"};
  answerText(fi::get_smartpa_IC, "aw88261");
  answerText(fi::getSensorName, "bmi");
  answerText(fi::get_hall_sensor_model, "");
  answerText(fi::getBatteryId, "ATL-4500");
  sim_props::clear("persist.vendor.sys.fp.vendor");

  const Reply r = ask("hwinfo,check");
  const std::string expected = reportOf({
      "XYZ", "BOE-fixed", "null", "", "128G", "8", "imx766", "none", "null", "", "ir-cam",
      "s5k3p9", "no", "aw88261", "qcom-fm", "nfc-fixed", "bmi", "bmi", "bmi", "bmi", "null",
      "no", "null", "", "ATL-4500",
  });
  EXPECT_TRUE(r.served);
  EXPECT_EQ(r.serial, expected);
  EXPECT_TRUE(sim_log::logged("", "combine devices str:" + expected));
  EXPECT_TRUE(sim_log::logged("", "hwinfo:" + expected));
  EXPECT_TRUE(sim_log::logged("", "sar config err."));
  EXPECT_TRUE(sim_log::logged("", "fp_info ------:null"));

  // Cameras are asked whatever the section says; other devices only when supported.
  for (int cam : {fi::get_MainCameraInfo, fi::get_MainCameraInfo2, fi::get_MacroCameraInfo,
                  fi::get_WideAngleCameraInfo, fi::get_IRCameraInfo, fi::get_SubCameraInfo,
                  fi::get_SubCameraInfo2}) {
    EXPECT_EQ(fi->callsAt(cam).size(), 1u) << cam;
  }
  EXPECT_TRUE(fi->callsAt(fi::get_subLcdInfo).empty());
  EXPECT_TRUE(fi->callsAt(fi::get_subTPInfo).empty());
  EXPECT_TRUE(fi->callsAt(fi::getRamSize).empty());
  EXPECT_TRUE(fi->callsAt(fi::get_nfc_sensor_model).empty());
  EXPECT_TRUE(fi->callsAt(fi::get_FMInfo).empty());
  EXPECT_TRUE(fi->callsAt(fi::get_SarInfo).empty());
  std::vector<std::string> types;
  for (const auto& call : fi->callsAt(fi::getSensorName)) types.push_back(call.args.at(0));
  EXPECT_EQ(types, (std::vector<std::string>{"1", "8", "2", "4"}));
}

TEST_F(QueryTest, DeviceCheckReportOverThePhoneProfile) {
  answerText(fi::get_LcdInfo, "L");
  answerText(fi::get_TPInfo, "T");
  answerInt(fi::getRomSize, 128);
  answerInt(fi::getRamSize, 8);
  fi->answer(fi::get_MainCameraInfo).texts = {"M"};
  fi->answer(fi::get_WideAngleCameraInfo).texts = {"W"};
  fi->answer(fi::get_SubCameraInfo).texts = {"F"};
  answerText(fi::get_smartpa_IC, "S");
  answerText(fi::get_nfc_sensor_model, "N");
  answerText(fi::getSensorName, "X");
  answerText(fi::get_hall_sensor_model, "H");
  answerText(fi::get_SarInfo, "SAR");
  answerText(fi::getBatteryId, "B");
  sim_props::set("persist.vendor.sys.fp.vendor", "fpc");
  EXPECT_EQ(ask("hwinfo,check").serial,
            reportOf({"L", "NA", "T", "NA", "128G", "8G", "M", "null", "null", "W", "NA", "F",
                      "NA", "S", "NA", "N", "X", "X", "X", "X", "H", "NA", "fpc", "SAR", "B"}));
  EXPECT_FALSE(sim_log::containsPart("config err."));
}

TEST_F(QueryTest, DeviceCheckReportWithoutSectionKeepsAllTwentyFiveLines) {
  sim_root::writeNode(kConfFile, "{ \"system\": {} }\n");
  answerText(fi::getBatteryId, "");
  const Reply r = ask("hwinfo,check");
  std::vector<std::string> values(25, "");
  values[24] = "null";
  EXPECT_EQ(r.serial, reportOf(values));
  for (const char* key : {"lcd", "sub_FrontCam", "short_distance", "proxity", "batteryId"}) {
    EXPECT_TRUE(sim_log::logged("", std::string(key) + " config err.")) << key;
  }
}

TEST_F(NoServiceQueryTest, DeviceCheckReportWithoutServiceShowsNullAndMinusOne) {
  writeSection("\"lcd\": \"support\", \"rom\": \"support\", \"ram\": \"support\"");
  const Reply r = ask("hwinfo,check");
  std::vector<std::string> values(25, "");
  values[0] = "null";
  // Without a service the sizes read as -1 and still get their unit; text devices show "null".
  values[4] = "-1G";
  values[5] = "-1G";
  values[24] = "null";
  EXPECT_EQ(r.serial, reportOf(values));
}

TEST_F(QueryTest, KeyRemovedFromTheFileKeepsItsTextOfThePreviousReport) {
  writeSection("\"lcd\": \"first-lcd\", \"tp\": \"first-tp\"");
  answerText(fi::getBatteryId, "B");
  const std::string first = ask("hwinfo,check").serial;
  EXPECT_EQ(first.rfind("lcd:first-lcd\rsub_lcd:\rtp:first-tp\r", 0), 0u) << first;

  writeSection("\"tp\": \"second-tp\", \"lcd\": null");
  sim_log::clear();
  const std::string second = ask("hwinfo,check").serial;
  EXPECT_EQ(second.rfind("lcd:first-lcd\rsub_lcd:\rtp:second-tp\r", 0), 0u) << second;
  EXPECT_TRUE(sim_log::logged("", "lcd config err."));
  EXPECT_TRUE(sim_log::logged("", "lcd ----1--:first-lcd"));
}

TEST_F(QueryTest, ConcurrentReportsAllSeeOneConsistentCache) {
  writeSection("\"lcd\": \"support\", \"sub_lcd\": \"fixed\", \"gyro\": \"support\"");
  answerText(fi::get_LcdInfo, "XYZ");
  answerText(fi::getSensorName, "gyro-1");
  answerText(fi::getBatteryId, "B");
  const std::string expected = ask("hwinfo,check").serial;
  ASSERT_NE(expected.find("lcd:XYZ\rsub_lcd:fixed\r"), std::string::npos);

  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([this, t, &seen, &expected] {
      for (int i = 0; i < 10; ++i) {
        const std::string got = ask("hwinfo,check").serial;
        if (got != expected) seen[t] = got;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const std::string& s : seen) EXPECT_EQ(s, "");
}

}  // namespace
