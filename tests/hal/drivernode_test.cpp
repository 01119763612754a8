#include "hal/drivernode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "control/hardwareinfo_control.h"
#include "control/property_control.h"
#include "hal/hal_fixture.h"

namespace {


// Every node under /sys/dn/<key>; the factory files under their prefix.
const char* const kNodeKeys[] = {
    "sim_tray", "sim_tray2", "rtc_node", "flash_light_cali", "camera_verify", "pdaf_state",
    "iris_camera_node", "iris_infrared_led_node", "iris_register_node", "iris_recognition_node",
    "typec_status", "sar_firmware", "sar_data", "sar_rf_values", "sar_ch0_values", "sar_id",
    "vibrator_resistance_qz", "vibrator_cali_qz", "vibrator_ic_vendor_qz", "rudaruro_node",
    "pogoping_file", "moisture_detected_status", "moisture_detected_value",
    "moisture_detected_threshold", "vibrator_cali", "vibrator_cali_cal", "vibrator_cali_receive",
    "vibrator_cali_receive_cal", "batt_verify_chip", "batt_verify_authen", "usb_3_0", "lcd_hbm",
    "doze_brightness", "prox_near_or_far_node", "ntc_disable_file", "mtk_rtc_file"};
// Configured as "factory/<key>", without a root: drivernode adds "/efs/", and factoryFile() names
// the resulting path.
const char* const kFactoryKeys[] = {"prod_sn_file", "pba_sn_file", "sku_file", "mps_file",
                                    "assemble_file", "hw_file", "copr_file", "cali_file",
                                    "countryiso_code_file"};

std::string node(const std::string& key) { return "/sys/dn/" + key; }
std::string factoryFile(const std::string& key) { return "/efs/factory/" + key; }

// Joins the keys of both lists into one JSON section, with entries such as "sim_tray":
// "/sys/dn/sim_tray". The second loop puts a comma before each entry without a check, so kNodeKeys
// must not be empty. Keys outside the lists, such as bt_file, stay unconfigured.
std::string fullSection() {
  std::string s;
  for (const char* k : kNodeKeys)
    s += std::string(s.empty() ? "" : ", ") + "\"" + k + "\": \"" + node(k) + "\"";
  for (const char* k : kFactoryKeys) s += std::string(", \"") + k + "\": \"factory/" + k + "\"";
  return "{\"driver_node\": {" + s + "}}";
}

class Drivernode : public testing::Test {
 protected:
  // The .keep files make both folders exist before drivernode writes into them. The log is cleared
  // last, so that checks on it see just the lines of the running test.
  void SetUp() override {
    sim_hwinfo::writeTable("");
    hal_test::writeConfig(fullSection());
    sim_root::writeNode("/efs/factory/.keep", "");
    sim_root::writeNode("/sys/dn/.keep", "");
    sim_log::clear();
  }
};

TEST(DrivernodeConstruction, MissingKeysAreLoggedAndFactoryFilesPrefixed) {
  sim_hwinfo::writeTable("");
  // Gives one usable key. The array under sim_tray has the wrong type and counts as missing, so it
  // is logged like an absent key.
  hal_test::writeConfig(R"({"driver_node": {"bt_file": "bt.mac", "sim_tray": ["wrong type"]}})");
  sim_log::clear();
  interfaceConf conf;
  drivernode dn(&conf);
  EXPECT_EQ(sim_log::countLogged("", "sim_tray config err."), 1);
  EXPECT_EQ(sim_log::countLogged("", "bt_file config err."), 0);
  // This key and vibrator_cali are looked up twice during construction, hence two lines each.
  EXPECT_EQ(sim_log::countLogged("", "iris_infrared_led_node config err."), 2);
  EXPECT_EQ(sim_log::countLogged("", "vibrator_cali config err."), 2);
  EXPECT_EQ(sim_log::countLogged("", "prox_near_or_far_node config err."), 1);
  EXPECT_EQ(sim_log::countLogged("", "doze_brightness config err."), 1);
  // Counts the error lines of every key: 60 - 1 = 59 for the keys without a value, plus one more
  // for each of the two repeated lookups, 61 in all. A key added to or dropped from drivernode
  // changes this sum.
  int errors = 0;
  for (const auto& e : sim_log::entries())
    errors += e.text.find("config err.") != std::string::npos;
  EXPECT_EQ(errors, 59 + 2);  // sixty keys, one given, two asked twice
  // A missing key still gets its prefix, so the path is a bare folder and not empty. The prefix
  // differs by key, and sim_tray has none and stays empty.
  EXPECT_EQ(dn.wifi_file, "/mnt/vendor/efs/");
  EXPECT_EQ(dn.bt_file, "/efs/bt.mac");
  EXPECT_EQ(dn.omitData, "/efs/");
  EXPECT_EQ(dn.sim_tray, "");
}

// Ties each getter to its key and to the way it trims the text it reads.
TEST_F(Drivernode, TextGettersReadTheirNode) {
  using Getter = std::string (drivernode::*)();
  const struct {
    const char* key;
    Getter getter;
    const char* text;
    // Shows three ways of trimming. "1 x" and "CC1 attached" are cut at the first blank; "a 1\nb
    // 2\n" has its lines joined without a separator; "170\n\n" loses a single newline and keeps
    // the other.
    const char* expected;
  } kCases[] = {
      {"pdaf_state", &drivernode::get_pdaf_state, "1 x\n", "1"},
      {"iris_camera_node", &drivernode::get_Iris_Camera, "ok\n", "ok"},
      {"iris_infrared_led_node", &drivernode::get_Iris_InfraredLed, "ok\n", "ok"},
      {"iris_register_node", &drivernode::get_Iris_register, "ok\n", "ok"},
      {"iris_recognition_node", &drivernode::get_Iris_recognition, "ok\n", "ok"},
      {"typec_status", &drivernode::get_typec_status, "CC1 attached\n", "CC1"},
      {"sar_firmware", &drivernode::get_Sar_Firmware, "v2\n", "v2"},
      {"sar_data", &drivernode::get_Sar_Data, "a 1\nb 2\n", "a 1b 2"},
      {"sar_rf_values", &drivernode::get_sar_rf_values, "1,2\n", "1,2"},
      {"sar_ch0_values", &drivernode::get_sar_ch0_values, "3,4\n", "3,4"},
      {"sar_id", &drivernode::get_sar_sensor_id, "sx9375 0x12\n", "sx9375 0x12"},
      {"vibrator_resistance_qz", &drivernode::get_VibImpedance, "8.1 ohm\n", "8.1 ohm"},
      {"vibrator_cali_qz", &drivernode::get_VibCalf0, "170\n\n", "170\n"},
      {"vibrator_ic_vendor_qz", &drivernode::get_VibVendor, "aw8624\n", "aw8624"},
  };
  interfaceConf conf;
  drivernode dn(&conf);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    sim_root::writeNode(node(c.key), c.text);
    // The inner parentheses are needed because a call binds tighter than the .* operator.
    EXPECT_EQ((dn.*c.getter)(), c.expected);
  }
}

TEST_F(Drivernode, FactoryFilesRoundTrip) {
  using Getter = std::string (drivernode::*)();
  using Setter = bool (drivernode::*)(std::string);
  const struct {
    const char* key;
    Getter get;
    Setter set;
  } kFiles[] = {
      {"prod_sn_file", &drivernode::get_prod_sn, &drivernode::set_prod_sn},
      {"pba_sn_file", &drivernode::get_pba_sn, &drivernode::set_pba_sn},
      {"sku_file", &drivernode::get_sku_code, &drivernode::set_sku_code},
      {"mps_file", &drivernode::get_mps_code, &drivernode::set_mps_code},
      {"assemble_file", &drivernode::get_assemble, &drivernode::set_assemble},
      {"hw_file", &drivernode::get_hw_ver, &drivernode::set_hw_ver},
      {"copr_file", &drivernode::get_copr, &drivernode::set_copr},
      {"cali_file", &drivernode::get_cali_date, &drivernode::set_cali_date},
  };
  sim_root::removeNode("/efs/factory/.keep");
  rmdir("/efs/factory");  // the setters create the folder
  interfaceConf conf;
  drivernode dn(&conf);
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.key);
    EXPECT_TRUE((dn.*f.set)(std::string("V_") + f.key));
    EXPECT_EQ(sim_root::readNode(factoryFile(f.key)), std::string("V_") + f.key);
    EXPECT_EQ((dn.*f.get)(), std::string("V_") + f.key);
    EXPECT_FALSE((dn.*f.set)(""));  // nothing written: the value stays
    EXPECT_EQ((dn.*f.get)(), std::string("V_") + f.key);
  }
}

TEST_F(Drivernode, AFullDiskKeepsEveryFactoryValue) {
  hal_test::writeConfig(R"({"driver_node": {"prod_sn_file": "factory/prod_sn",
      "pba_sn_file": "factory/pba_sn", "sku_file": "factory/sku", "mps_file": "factory/mps",
      "assemble_file": "factory/assemble", "hw_file": "factory/hw_ver", "copr_file": "factory/copr",
      "cali_file": "factory/cali_date", "bt_file": "factory/bt_addr",
      "wifi_file": "wifi/wlan_mac.bin", "omitData": "factory/omit_data"}})");
  using Write = bool (*)(drivernode&);
  const struct {
    const char* path;
    Write write;
  } kWrites[] = {
      {"/efs/factory/prod_sn", [](drivernode& d) { return d.set_prod_sn("NEW"); }},
      {"/efs/factory/pba_sn", [](drivernode& d) { return d.set_pba_sn("NEW"); }},
      {"/efs/factory/sku", [](drivernode& d) { return d.set_sku_code("NEW"); }},
      {"/efs/factory/mps", [](drivernode& d) { return d.set_mps_code("NEW"); }},
      {"/efs/factory/assemble", [](drivernode& d) { return d.set_assemble("NEW"); }},
      {"/efs/factory/hw_ver", [](drivernode& d) { return d.set_hw_ver("NEW"); }},
      {"/efs/factory/copr", [](drivernode& d) { return d.set_copr("NEW"); }},
      {"/efs/factory/cali_date", [](drivernode& d) { return d.set_cali_date("NEW"); }},
      {"/efs/factory/bt_addr", [](drivernode& d) { return d.set_bt_address("NEW"); }},
      {"/mnt/vendor/efs/wifi/wlan_mac.bin",
       [](drivernode& d) { return d.set_wifi_address("NEW"); }},
      {"/efs/factory/omit_data",
       [](drivernode& d) { return d.set_omitData(std::string(2000, 'Y'), -1); }},
      {"/efs/factory/omit_data", [](drivernode& d) { return d.set_omitData("P", 5); }},
  };
  std::string record;
  for (int i = 0; i <= 500; ++i) {
    char slot[8];
    snprintf(slot, sizeof(slot), "%03dN", i);
    record += slot;
  }
  for (const auto& w : kWrites) sim_root::writeNode(w.path, "OLD");
  sim_root::writeNode("/efs/factory/omit_data", record);
  ASSERT_TRUE(sim_root::fullDisk("/efs/factory", 64 * 1024));
  ASSERT_TRUE(sim_root::fullDisk("/mnt/vendor/efs/wifi", 16 * 1024));
  interfaceConf conf;
  drivernode dn(&conf);
  for (const auto& w : kWrites) {
    SCOPED_TRACE(w.path);
    const std::string before = sim_root::readNode(w.path);
    EXPECT_FALSE(w.write(dn));
    EXPECT_EQ(sim_root::readNode(w.path), before);
  }
  sim_root::emptyDisk("/mnt/vendor/efs/wifi");
  sim_root::emptyDisk("/efs/factory");
}

TEST(DrivernodeFactoryFiles, UnwritableOrUnconfiguredFilesFail) {
  sim_hwinfo::writeTable("");
  // "copr_file" two folders deep below a missing one: only one level is made.
  hal_test::writeConfig(R"({"driver_node": {"copr_file": "none/deeper/copr",
                           "ntc_disable_file": "/sys/none/deeper/ntc"}})");
  interfaceConf conf;
  drivernode dn(&conf);
  // The path becomes /efs/none/deeper/copr. Creating "deeper" fails because "none" does not exist
  // either.
  EXPECT_FALSE(dn.set_copr("C1"));
  EXPECT_FALSE(dn.set_cali_date("2026"));  // the bare prefix is a folder
  EXPECT_FALSE(dn.set_ntc_disable_file("1"));
  // This key has no prefix, so its path is empty; that is noticed before any write and logged.
  EXPECT_FALSE(dn.set_mtk_rtc_file("1"));
  EXPECT_TRUE(sim_log::logged("", "mtk_rtc_file is empty"));
  // Reading the bare "/efs/" folder yields no text, and the emptiness check does not fire because
  // the path itself has characters.
  EXPECT_EQ(dn.get_cali_date(), "");
  EXPECT_FALSE(sim_log::logged("", "cali_file is empty"));  // the prefix makes the path non-empty
  EXPECT_EQ(dn.get_pdaf_state(), "");
  EXPECT_TRUE(sim_log::logged("", "pdaf_state is empty"));
  // rtc_node and lcd_hbm are not configured here, so both writers have an empty path and report
  // failure.
  EXPECT_FALSE(dn.ctlRTC(true));
  EXPECT_FALSE(dn.set_drm_hbm(1));
  EXPECT_TRUE(sim_log::logged("", "lcd_hbm is empty"));
}

// Covers the conversion of node texts to int and the value each getter falls back to.
TEST_F(Drivernode, IntegerGettersCheckAndConvert) {
  using Getter = int (drivernode::*)();
  const struct {
    const char* key;
    Getter getter;
    const char* text;  // nullptr: node missing
    // A leading number is enough, so "-3x" gives -3. A missing node, an empty text, one without
    // digits or one beyond int, such as 99999999999, gives -1, which a caller cannot tell from a
    // node that really holds -1. simtrayCard and getPogoPingStatus fall back to 0 instead.
    int expected;
  } kCases[] = {
      {"flash_light_cali", &drivernode::flashlightCali, "1\n", 1},
      {"flash_light_cali", &drivernode::flashlightCali, "", -1},
      {"flash_light_cali", &drivernode::flashlightCali, nullptr, -1},
      {"flash_light_cali", &drivernode::flashlightCali, "pass", -1},
      {"flash_light_cali", &drivernode::flashlightCali, "99999999999", -1},
      {"camera_verify", &drivernode::cameraVerify, "-3x", -3},
      {"moisture_detected_status", &drivernode::get_moisture_detected_status, "0", 0},
      {"moisture_detected_value", &drivernode::get_moisture_detected_value, "250", 250},
      {"moisture_detected_threshold", &drivernode::get_moisture_detected_threshold, "", -1},
      {"vibrator_cali", &drivernode::do_vibrator_cali, "170", 170},
      {"vibrator_cali_cal", &drivernode::do_vibrator_cali_cal, nullptr, -1},
      {"vibrator_cali_receive", &drivernode::do_vibrator_cali_receive, "1", 1},
      {"vibrator_cali_receive_cal", &drivernode::do_vibrator_cali_receive_cal, "2", 2},
      {"sim_tray", &drivernode::simtrayCard, "2", 2},
      {"sim_tray", &drivernode::simtrayCard, nullptr, 0},
      {"pogoping_file", &drivernode::getPogoPingStatus, "1", 1},
      {"pogoping_file", &drivernode::getPogoPingStatus, "", 0},
  };
  interfaceConf conf;
  drivernode dn(&conf);
  for (const auto& c : kCases) {
    // The null case is replaced first, since appending a null char pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::string(c.key) + " = " + (c.text ? c.text : "(missing)"));
    if (c.text) sim_root::writeNode(node(c.key), c.text);
    else sim_root::removeNode(node(c.key));
    EXPECT_EQ((dn.*c.getter)(), c.expected);
  }
  EXPECT_TRUE(sim_log::logged("", "pogo_status= 1"));
}

// Covers the yes/no getters, whose rules differ: some look at the text, one at the mere existence
// of the node, and one is true when there is no content.
TEST_F(Drivernode, Flags) {
  interfaceConf conf;
  drivernode dn(&conf);
  const struct {
    const char* text;
    bool ok;
  } kTray[] = {{"01", true}, {"1", true}, {"0", false}, {nullptr, false}};
  for (const auto& t : kTray) {
    if (t.text) sim_root::writeNode(node("sim_tray"), t.text);
    else sim_root::removeNode(node("sim_tray"));
    EXPECT_EQ(dn.simtrayIsOk(), t.ok) << (t.text ? t.text : "(missing)");
  }
  sim_root::writeNode(node("sim_tray2"), "10");
  EXPECT_TRUE(dn.simtray2IsOk());

  // The chip node stays at 1 throughout, so the authen node alone changes the result.
  sim_root::writeNode(node("batt_verify_chip"), "1");
  sim_root::writeNode(node("batt_verify_authen"), "0");
  EXPECT_FALSE(dn.get_BatAuth());
  sim_root::writeNode(node("batt_verify_authen"), "01");
  EXPECT_TRUE(dn.get_BatAuth());
  EXPECT_TRUE(sim_log::logged("", "get_BatAuth:chip is 1----authen is 01\n"));

  // Existence decides here, not content: a missing node is false and an empty one is true.
  sim_root::removeNode(node("usb_3_0"));
  EXPECT_FALSE(dn.is_usb_3_0());
  sim_root::writeNode(node("usb_3_0"), "");
  EXPECT_TRUE(dn.is_usb_3_0());

  // The getter is true when no country code is stored, be the file missing or empty, and false
  // once it holds "CN". Cleaning empties the file and so turns the answer back to true.
  const std::string iso = factoryFile("countryiso_code_file");
  sim_root::removeNode(iso);
  EXPECT_TRUE(dn.get_countryiso_code());
  sim_root::writeNode(iso, "");
  EXPECT_TRUE(dn.get_countryiso_code());
  sim_root::writeNode(iso, "CN\n");
  EXPECT_FALSE(dn.get_countryiso_code());
  EXPECT_TRUE(dn.set_clean_countryiso_code());
  EXPECT_EQ(sim_root::readNode(iso), "");
  EXPECT_TRUE(dn.get_countryiso_code());
}

TEST_F(Drivernode, Writers) {
  interfaceConf conf;
  drivernode dn(&conf);
  EXPECT_TRUE(dn.set_drm_hbm(2));
  EXPECT_EQ(sim_root::readNode(node("lcd_hbm")), "2");
  // Numbers are written as decimal text without a range check, so -1 arrives as "-1".
  EXPECT_TRUE(dn.set_doze_brightness(-1));
  EXPECT_EQ(sim_root::readNode(node("doze_brightness")), "-1");
  EXPECT_TRUE(dn.set_Prox_NearOrFar(true));
  EXPECT_EQ(sim_root::readNode(node("prox_near_or_far_node")), "1");
  EXPECT_TRUE(dn.set_Prox_NearOrFar(false));
  EXPECT_EQ(sim_root::readNode(node("prox_near_or_far_node")), "0");
  // The switch is written as a command text, "alarm 1" or "alarm 0", not as a bare digit.
  EXPECT_TRUE(dn.ctlRTC(true));
  EXPECT_EQ(sim_root::readNode(node("rtc_node")), "alarm 1");
  EXPECT_TRUE(dn.ctlRTC(false));
  EXPECT_EQ(sim_root::readNode(node("rtc_node")), "alarm 0");
  EXPECT_TRUE(dn.set_ntc_disable_file("1"));
  EXPECT_EQ(sim_root::readNode(node("ntc_disable_file")), "1");
  EXPECT_TRUE(dn.set_mtk_rtc_file("on"));
  EXPECT_EQ(sim_root::readNode(node("mtk_rtc_file")), "on");

  // Commands match exactly: a change of case or a trailing blank is refused and leaves the node
  // alone.
  const struct {
    const char* cmd;
    bool ok;
    const char* written;
  } kRudar[] = {{"open", true, "30"}, {"send", true, "34"}, {"close", true, "31"},
                {"OPEN", false, "before"}, {"open ", false, "before"}};
  for (const auto& r : kRudar) {
    SCOPED_TRACE(r.cmd);
    // The known text tells both outcomes apart: a refused command leaves "before", and an accepted
    // one replaces it, since an append would read "before30".
    sim_root::writeNode(node("rudaruro_node"), "before");
    EXPECT_EQ(dn.ctr_RudarUro(r.cmd), r.ok);
    EXPECT_EQ(sim_root::readNode(node("rudaruro_node")), r.written);
  }
  EXPECT_TRUE(sim_log::logged("", "RudarUro other cmd"));
}

TEST_F(Drivernode, PropertyBackedOperations) {
  interfaceConf conf;
  drivernode dn(&conf);
  const char* kDual = "persist.vendor.camera.jeb.dualcal.state";
  const struct {
    const char* value;  // nullptr: unset
    // The property is mapped, not passed on: "0" gives 1, "2" gives 0, and the other values or an
    // unset property give -1.
    int expected;
  } kCali[] = {{"0", 1}, {"2", 0}, {"1", -1}, {"3", -1}, {nullptr, -1}};
  for (const auto& c : kCali) {
    if (c.value) sim_props::set(kDual, c.value);
    else sim_props::clear(kDual);
    EXPECT_EQ(dn.cameraCali(), c.expected) << (c.value ? c.value : "(unset)");
  }

  const char* kGstate = "persist.vendor.radio.gstate";
  const struct {
    const char* value;
    // The field behind the first comma decides: 1 means not connected and anything else means
    // connected, including the empty field of ",," and a number too large for int. Without a comma
    // the answer is false, and the first field plays no part, as "x" shows.
    bool connected;
  } kCable[] = {{"0,1", false}, {"0,2", true}, {"", false}, {",,", true}, {"1", false},
                {"x,99999999999", true}};
  for (const auto& c : kCable) {
    sim_props::set(kGstate, c.value);
    EXPECT_EQ(dn.getRFCableStatus(), c.connected) << c.value;
  }

  EXPECT_TRUE(dn.set_pressure_Data("1013"));
  EXPECT_EQ(sim_props::get("persist.vendor.pressure.standard_data"), "1013");
  // Makes the next property write fail, so the setter has to hand that failure on to its caller.
  sim_props::failNextSet();
  EXPECT_FALSE(dn.set_pressure_Data("1014"));
}

}  // namespace
