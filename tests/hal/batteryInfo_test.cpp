/*
 * Checks how batteryInfo turns the text of its nodes into numbers and words, and what it answers
 * and logs when a node or its config key is missing. The fixture maps each key to a node file of
 * the same name, and each test then builds interfaceConf and batteryInfo over that config. The
 * config must be written before those objects are built, while nodes may change at any time
 * because a getter reads its node on each call.
 */
#include "hal/batteryInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "control/hardwareinfo_control.h"
#include "hal/hal_fixture.h"

namespace {


// Each name serves as the config key, the node's file name and the start of the config error line.
const char* const kKeys[] = {
    "current_now",          "voltage",          "temp",
    "capacity",             "voltage_now",      "status",
    "health",               "impedance",        "chargetype",
    "wireless_current_now", "wireless_voltage_now", "wireless_real_type",
    "afc_flag",             "battery_charge_full",  "usb_voltage_now",
    "battery_cycle_count",
};

std::string nodeOf(const std::string& key) { return "/sys/class/power_supply/test/" + key; }

class BatteryInfo : public testing::Test {
 protected:
  void SetUp() override {
    sim_hwinfo::writeTable("");
    std::string section;
    for (const char* key : kKeys) {
      // Joins the entries as "key": "path", with a comma before each but the first, since JSON
      // allows no trailing comma.
      section += std::string(section.empty() ? "" : ", ") + "\"" + key + "\": \"" + nodeOf(key) +
                 "\"";
    }
    hal_test::writeConfig("{\"batteryinfo\": {" + section + "}}");
    // Comes last so that lines logged during setup do not count in the tests.
    sim_log::clear();
  }
};

using NumberGetter = int (batteryInfo::*)();

struct NumberCase {
  const char* key;
  NumberGetter getter;
  const char* node;  // nullptr: the node file is missing
  int expected;
};

TEST_F(BatteryInfo, NumbersFollowTheirConversion) {
  // Microamperes are divided by 1000, so -250 gives 0 and -1500 gives -1, which is also the answer
  // for an empty node. An oversized 99999999999 is clamped to 2147483647 by the atoi family but
  // becomes 0 in the strict one.
  const NumberCase kCases[] = {
      // Charge current in mA, truncated toward zero.
      {"current_now", &batteryInfo::getChargerCurrent, "1500000", 1500},
      {"current_now", &batteryInfo::getChargerCurrent, "-250", 0},
      {"current_now", &batteryInfo::getChargerCurrent, "-1500", -1},
      {"current_now", &batteryInfo::getChargerCurrent, "", -1},
      // atoi family: leading digits, 0 without any, -1 for an empty node.
      {"temp", &batteryInfo::get_temp, "abc", 0},
      {"temp", &batteryInfo::get_temp, "-35", -35},
      {"temp", &batteryInfo::get_temp, "", -1},
      {"temp", &batteryInfo::get_temp, nullptr, -1},
      {"voltage", &batteryInfo::getChargerVoltage, "4400000uV", 4400000},
      {"voltage", &batteryInfo::getChargerVoltage, "99999999999", 2147483647},
      {"capacity", &batteryInfo::get_capacity, "87\n", 87},
      {"voltage_now", &batteryInfo::get_voltage, "", -1},
      // Strict decimals: 0 for an empty node, no number or out of range.
      {"impedance", &batteryInfo::get_impedance, "120", 120},
      {"impedance", &batteryInfo::get_impedance, "", 0},
      {"impedance", &batteryInfo::get_impedance, "99999999999", 0},
      {"afc_flag", &batteryInfo::get_afc_flag, "1x", 1},
      {"afc_flag", &batteryInfo::get_afc_flag, "x1", 0},
      {"battery_charge_full", &batteryInfo::get_battery_charge_full, "-4500000", -4500000},
      {"usb_voltage_now", &batteryInfo::get_usb_voltage_now, "5000000", 5000000},
      {"wireless_current_now", &batteryInfo::get_wireless_current_now, "800", 800},
      {"wireless_voltage_now", &batteryInfo::get_wireless_voltage_now, "9000", 9000},
      {"battery_cycle_count", &batteryInfo::get_battery_cycle_count, "", 0},
  };
  interfaceConf conf;
  // One object serves all the cases, so a getter that kept its first reading would fail on the
  // next one.
  batteryInfo battery(&conf);
  for (const NumberCase& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.node ? c.node : "(missing)"));
    // The node has to be deleted for the missing case, because the case before it left an empty
    // file there.
    if (c.node) sim_root::writeNode(nodeOf(c.key), c.node);
    else sim_root::removeNode(nodeOf(c.key));
    EXPECT_EQ((battery.*c.getter)(), c.expected);
  }
}

TEST_F(BatteryInfo, TextsAreTheFirstWord) {
  using TextGetter = std::string (batteryInfo::*)();
  const struct {
    const char* key;
    TextGetter getter;
  } kTexts[] = {
      {"status", &batteryInfo::get_status},
      {"health", &batteryInfo::get_health},
      {"chargetype", &batteryInfo::get_charge_type},
      {"wireless_real_type", &batteryInfo::get_wireless_real_type},
  };
  interfaceConf conf;
  batteryInfo battery(&conf);
  for (const auto& t : kTexts) {
    SCOPED_TRACE(t.key);
    sim_root::writeNode(nodeOf(t.key), "Not charging\n");
    // Reading stops at the first blank, so "Not charging" is cut to "Not".
    EXPECT_EQ((battery.*t.getter)(), "Not");
    // Overwrites the earlier text, so an empty result also shows that the old word was not kept.
    sim_root::writeNode(nodeOf(t.key), "");
    EXPECT_EQ((battery.*t.getter)(), "");
  }
}

TEST_F(BatteryInfo, EmptyReadingsOfThreeNodesAreLogged) {
  interfaceConf conf;
  batteryInfo battery(&conf);
  // The nodes exist but hold nothing, which is logged differently from a key that has no path.
  for (const char* key : kKeys) sim_root::writeNode(nodeOf(key), "");
  battery.get_wireless_current_now();
  battery.get_wireless_voltage_now();
  battery.get_battery_cycle_count();
  battery.get_impedance();
  EXPECT_TRUE(sim_log::logged("", "read_file(wireless_current_now).empty"));
  EXPECT_TRUE(sim_log::logged("", "read_file(wireless_voltage_now).empty"));
  EXPECT_TRUE(sim_log::logged("", "read_file(battery_cycle_count).empty"));
  // An empty impedance node also answers 0, but without a log line; the "is empty" text belongs to
  // a missing key.
  EXPECT_FALSE(sim_log::logged("", "read_file(impedance).empty"));
  EXPECT_FALSE(sim_log::logged("", "impedance is empty"));
}

TEST_F(BatteryInfo, MissingKeysAreLoggedOnceAndAnswerTheirDefault) {
  // A wrong-typed key counts as missing.
  hal_test::writeConfig(R"({"batteryinfo": {"temp": {"path": "/sys/x"}, "status": [1]}})");
  interfaceConf conf;
  batteryInfo battery(&conf);
  // Checked before any getter runs, so these lines come from building the objects. All sixteen
  // keys are reported, including temp, given as an object, and status, given as an array.
  for (const char* key : kKeys) EXPECT_EQ(sim_log::countLogged("", std::string(key) + " config err."), 1) << key;

  // The default follows the getter's conversion: -1 for current and temperature, 0 for the strict
  // decimals and an empty string for texts.
  EXPECT_EQ(battery.getChargerCurrent(), -1);
  EXPECT_EQ(battery.get_temp(), -1);
  EXPECT_EQ(battery.get_status(), "");
  EXPECT_EQ(battery.get_impedance(), 0);
  EXPECT_EQ(battery.get_battery_cycle_count(), 0);
  EXPECT_EQ(battery.get_temp(), -1);
  // The config error is logged once, but this line appears on each call, and get_temp was called
  // twice.
  EXPECT_EQ(sim_log::countLogged("", "temp is empty"), 2);
  EXPECT_TRUE(sim_log::logged("", "current_now is empty"));
  EXPECT_TRUE(sim_log::logged("", "status is empty"));
  EXPECT_TRUE(sim_log::logged("", "impedance is empty"));
  EXPECT_TRUE(sim_log::logged("", "battery_cycle_count is empty"));
  // Without a path no read is tried, so the line for an empty reading must not appear.
  EXPECT_FALSE(sim_log::logged("", "read_file(battery_cycle_count).empty"));
}

}  // namespace
