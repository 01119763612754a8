// Query words that take an item: item tables, number items, FTM files and
// the calibration texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query_fixture.h"
#include "support/sim_root.h"

using namespace query_test;

namespace {

// Failure as the station receives it, with CR LF on both sides. Reply.serial is compared with this
// form, while Reply.text holds the bare word "fail".
const std::string kFail = "\r\nfail\r\n";

TEST_F(QueryTest, NumberItemsReadTheLeadingDecimal) {
  const struct {
    const char* item;
    const char* arg;
  } cases[] = {{"3", "3"}, {"3x", "3"}, {" 12abc", "12"}, {"-2", "-2"}, {"+7", "7"}};
  for (const auto& c : cases) {
    fi->clearCalls();
    sim_log::clear();
    answerBool(fi::getTestResultFromNV, true);
    const Reply r = ask(std::string("mode,") + c.item);
    EXPECT_EQ(r.serial, "pass") << c.item;
    EXPECT_EQ(argsAt(fi::getTestResultFromNV), std::vector<std::string>{c.arg}) << c.item;
    EXPECT_TRUE(sim_log::logged("", std::string("mode:") + c.arg)) << c.item;
  }
}

// Items without leading digits and numbers outside 32 bits are refused alike: -2147483649 is one
// below the smallest int32, and 99999999999 is far above the largest. Calls are not cleared
// between queries, so the empty list at the end covers all fifteen of them.
TEST_F(QueryTest, NumberItemWithoutUsableNumberIsRefusedWithoutAskingTheDevice) {
  const char* items[] = {"abc", "x3", "-", "99999999999", "-2147483649"};
  for (const char* item : items) {
    for (const char* word : {"mode", "simIsOk"}) {
      const Reply r = ask(std::string(word) + "," + item);
      EXPECT_TRUE(r.served) << word << " " << item;
      EXPECT_EQ(r.text, "fail") << word << " " << item;
      EXPECT_EQ(r.serial, kFail) << word << " " << item;
    }
    // The same bad number ends differently here: mode and simIsOk answer "fail" themselves, while
    // this word leaves the query unserved.
    EXPECT_FALSE(ask(std::string("wechat_key_install,") + item).served) << item;
  }
  EXPECT_TRUE(fi->calls().empty());
}

TEST_F(QueryTest, ModeAndSimAnswerTheDeviceVerdict) {
  const struct {
    const char* text;
    int position;
    bool check;
    const char* serial;
  } cases[] = {
      {"mode,5", fi::getTestResultFromNV, false, "\r\nfail\r\n"},
      {"MODE,5,extra", fi::getTestResultFromNV, true, "pass"},
      {"simIsOk,1", fi::getSimCardStatus, true, "pass"},
      {"simIsOk,2", fi::getSimCardStatus, false, "\r\nfail\r\n"},
  };
  for (const auto& c : cases) {
    answerBool(c.position, c.check);
    EXPECT_EQ(ask(c.text).serial, c.serial) << c.text;
  }
}

TEST_F(QueryTest, WechatKeyInstallAnswersTheCommandOutput) {
  answerText(fi::ctrl_wechat_key, "install ok");
  const Reply r = ask("wechat_key_install,1");
  EXPECT_EQ(r.serial, "install ok");
  EXPECT_EQ(argsAt(fi::ctrl_wechat_key), std::vector<std::string>{"1"});

  answerText(fi::ctrl_wechat_key, "");
  EXPECT_FALSE(ask("wechat_key_install,0").served);
}

// An answer loses exactly one line end: "abc\n" gives "abc", but "a\nb\n\n" keeps one and gives
// "a\nb\n". An empty file cannot be told from a missing one, as both stay unserved with an empty
// text.
TEST_F(QueryTest, ResfileAnswersOnlyPlainNamesInTheFtmFolder) {
  const std::string dir = "/data/vendor/fac_sources/FTM_AP/";
  sim_root::writeNode(dir + "result.txt", "abc\n");
  sim_root::writeNode(dir + "two.txt", "a\nb\n\n");
  sim_root::writeNode(dir + "empty.txt", "");
  // This file and the nested one below really exist. Without them the "../secret" and "sub/inner"
  // rows would pass simply because nothing could be opened, and would not show that the name
  // itself is refused.
  sim_root::writeNode("/data/vendor/fac_sources/secret", "outside");
  sim_root::writeNode(dir + "sub/inner", "nested");
  const struct {
    const char* item;
    bool served;
    const char* reply;
  } cases[] = {
      {"result.txt", true, "abc"},
      {"two.txt", true, "a\nb\n"},
      {"empty.txt", false, ""},
      {"missing.txt", false, ""},
      {"../secret", false, ""},
      {"sub/inner", false, ""},
      {".", false, ""},
      {"..", false, ""},
  };
  for (const auto& c : cases) {
    sim_log::clear();
    const Reply r = ask(std::string("resfile,") + c.item);
    EXPECT_EQ(r.served, c.served) << c.item;
    EXPECT_EQ(r.text, c.reply) << c.item;
    // The log line is expected for refused names too, with size 0. For "result.txt" the size is 3,
    // counted after the line end was removed.
    EXPECT_TRUE(sim_log::logged("", std::string("file name = ") + c.item +
                       ", rsp size = " + std::to_string(strlen(c.reply))))
        << c.item;
  }
}

TEST_F(QueryTest, BatteryItemsAnswerTheirReading) {
  const struct {
    const char* item;
    int position;
    int32_t value;       // for number readings
    const char* text;    // for text readings, else nullptr
    const char* serial;
  } cases[] = {
      {"id", fi::getBatteryId, 0, "BAT-ATL", "BAT-ATL"},
      {"current", fi::getChargerCurrent, -500, nullptr, "-500"},
      {"voltage", fi::get_battery_voltage, 4012, nullptr, "4012"},
      {"capacity", fi::get_battery_capacity, 87, nullptr, "87"},
      {"temp", fi::get_battery_temp, 253, nullptr, "25.300000"},
      {"temp", fi::get_battery_temp, -1, nullptr, "-0.100000"},
      {"status", fi::get_battery_status, 0, "Charging", "Charging"},
      {"health", fi::get_battery_health, 0, "Good", "Good"},
  };
  for (const auto& c : cases) {
    if (c.text != nullptr) {
      answerText(c.position, c.text);
    } else {
      answerInt(c.position, c.value);
    }
    const Reply r = ask(std::string("battery,") + c.item);
    EXPECT_TRUE(r.served) << c.item;
    EXPECT_EQ(r.serial, c.serial) << c.item;
  }
  answerText(fi::get_battery_status, "");
  EXPECT_FALSE(ask("battery,status").served);
}

// One query with an item its word does not know, and the log line it must leave. The line is
// compared as written, so changing the wording in the query code means changing it here.
struct UnknownItem {
  const char* text;
  const char* line;
};

// The word was found and its part count was right, so the handler ran, and the message text is
// empty afterwards, unlike a message refused before any handler. Items are matched with their
// case, as "battery,ID" and "camera,Back_id" show, although words are not. A camera name without a
// field, as in "camera,back", is unknown too.
TEST_F(QueryTest, UnknownItemsAreLoggedAndGoOnToTheClient) {
  const UnknownItem cases[] = {
      {"battery,volt", "unkonwn battery info"},
      {"battery,ID", "unkonwn battery info"},
      {"mainboard,cpu", "unkonwn mainboard info"},
      {"sensor,light", "unkonwn sensor type"},
      {"camera,Back_id", "unkonwn camera type"},
      {"camera,back", "unkonwn camera type"},
      {"vib_cal,-x", "unkonwn vib_cal info"},
      {"hwinfo,Check", "unkonwn hw type"},
  };
  for (const UnknownItem& c : cases) {
    sim_log::clear();
    const Reply r = ask(c.text);
    EXPECT_FALSE(r.served) << c.text;
    EXPECT_EQ(r.text, "") << c.text;
    EXPECT_EQ(r.result, 1) << c.text;
    EXPECT_TRUE(sim_log::logged("", c.line)) << c.text;
  }
  // The log is cleared per row but the calls are not, so this shows that no row got as far as the
  // device.
  EXPECT_TRUE(fi->calls().empty());
}

TEST_F(QueryTest, MainboardTemperatureIsMillidegreesAsFixedPoint) {
  const struct {
    const char* text;
    bool served;
    const char* reply;
  } cases[] = {
      {"45000", true, "45.000000"},
      {"45123\n", true, "45.123000"},
      {"-1500", true, "-1.500000"},
      {"", false, ""},
      {"n/a", false, ""},
  };
  for (const auto& c : cases) {
    answerText(fi::get_main_board_temp, c.text);
    const Reply r = ask("mainboard,temp");
    EXPECT_EQ(r.served, c.served) << c.text;
    EXPECT_EQ(r.text, c.reply) << c.text;
  }
}

TEST_F(QueryTest, SensorItemPicksTheFirstMatchingPart) {
  const struct {
    const char* item;
    const char* type;  // nullptr: the hall model
  } cases[] = {
      {"acc", "1"},           {"proximity", "8"},  {"mag", "2"},
      {"gyro", "4"},          {"hall", nullptr},   {"sar2", "65610"},
      {"sar", "33171005"},    {"optical", "5"},    {"pressure", "6"},
      {"accgyro", "1"},       {"sar_main", "33171005"},
  };
  for (const auto& c : cases) {
    fi->clearCalls();
    sim_log::clear();
    answerText(fi::getSensorName, "NAME-SENSOR");
    answerText(fi::get_hall_sensor_model, "NAME-HALL");
    const Reply r = ask(std::string("sensor,") + c.item);
    const std::string name = c.type ? "NAME-SENSOR" : "NAME-HALL";
    EXPECT_EQ(r.serial, name) << c.item;
    EXPECT_TRUE(sim_log::logged("", "sensorName:" + name)) << c.item;
    if (c.type) {
      EXPECT_EQ(argsAt(fi::getSensorName), std::vector<std::string>{c.type}) << c.item;
      EXPECT_TRUE(fi->callsAt(fi::get_hall_sensor_model).empty()) << c.item;
    } else {
      EXPECT_TRUE(fi->callsAt(fi::getSensorName).empty());
    }
  }
  answerText(fi::getSensorName, "");
  EXPECT_FALSE(ask("sensor,acc").served);
}

TEST_F(QueryTest, CameraItemsSelectOneOfTheFourTexts) {
  const struct {
    const char* prefix;
    const char* tail;
    int position;
  } cameras[] = {
      {"back", "", fi::get_MainCameraInfo},   {"back", "2", fi::get_MainCameraInfo2},
      {"front", "", fi::get_SubCameraInfo},   {"front", "2", fi::get_SubCameraInfo2},
      {"wide", "", fi::get_WideAngleCameraInfo},   {"ir", "", fi::get_IRCameraInfo},
      {"macro", "", fi::get_MacroCameraInfo},
  };
  const char* fields[] = {"_info", "_id", "_efuseid", "_sensorid"};
  for (const auto& cam : cameras) {
    const std::string tag = std::to_string(cam.position);
    fi->answer(cam.position).texts = {"info" + tag, "id" + tag, "efuse" + tag, "sensor" + tag};
  }
  for (const auto& cam : cameras) {
    for (int f = 0; f < 4; ++f) {
      const std::string item = std::string(cam.prefix) + fields[f] + cam.tail;
      fi->clearCalls();
      const Reply r = ask("camera," + item);
      EXPECT_EQ(r.serial, fi->answer(cam.position).texts[f]) << item;
      EXPECT_EQ(fi->calls().size(), 1u) << item;
      EXPECT_EQ(fi->callsAt(cam.position).size(), 1u) << item;
    }
  }
  fi->answer(fi::get_MainCameraInfo).texts = {"", "", "", ""};
  EXPECT_FALSE(ask("camera,back_id").served);
}

TEST_F(QueryTest, SmartpaItemsAnswerTheirCalibrationValue) {
  fi->answer(fi::get_smartpa_cali_data).texts = {"7.1", "812", "7.3", "790"};
  const struct {
    const char* item;
    const char* reply;
  } cases[] = {{"rel", "7.1"}, {"f0l", "812"}, {"rer", "7.3"}, {"f0r", "790"}};
  for (const auto& c : cases) EXPECT_EQ(ask(std::string("smartpa,") + c.item).serial, c.reply);

  sim_log::clear();
  EXPECT_FALSE(ask("smartpa,other").served);
  EXPECT_FALSE(sim_log::containsPart("unkonwn"));

  fi->answer(fi::get_smartpa_cali_data).ok = false;
  EXPECT_FALSE(ask("smartpa,rel").served);
  fi->answer(fi::get_smartpa_cali_data).ok = true;
  fi->answer(fi::get_smartpa_cali_data).callBack = false;
  EXPECT_FALSE(ask("smartpa,rel").served);
}

TEST_F(QueryTest, VibratorCalibrationTexts) {
  const struct {
    const char* item;
    int position;
    const char* text;
    bool served;
    const char* reply;
  } cases[] = {
      {"-z", fi::getVibImpedance, " r= 8.5 \n", true, " 8.5"},  // blank behind "=" kept
      {"-f", fi::getVibCalf0, " f0= 170 \n", true, "170"},
      {"-z", fi::getVibImpedance, "8.5\n", true, "8.5"},
      {"-f", fi::getVibCalf0, "", false, ""},
      {"-o", fi::getVibOscCal, "lra_calib_flag=1 lra_calib_data=0x3c", true, "0x3c"},
      {"-o", fi::getVibOscCal, "lra_calib_data=5 lra_calib_flag=0", true, "fail"},
      {"-o", fi::getVibOscCal, "x lra_calib_data=1 lra_calib_data=2", true, "1 lra_calib_data=2"},
      {"-o", fi::getVibOscCal, "nothing known", false, ""},
  };
  for (const auto& c : cases) {
    answerText(c.position, c.text);
    const Reply r = ask(std::string("vib_cal,") + c.item);
    EXPECT_EQ(r.served, c.served) << c.item << " " << c.text;
    EXPECT_EQ(r.text, c.reply) << c.item << " " << c.text;
    if (c.served) {
      EXPECT_EQ(r.serial, c.reply) << c.item;
    }
  }
}

}  // namespace
