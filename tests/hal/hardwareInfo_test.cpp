/*
 * Checks where hardwareInfo takes its answers from: numbered items asked of a simulated hardware
 * device, system properties, and files named in the "hardwareinfo" section. The fixture fills the
 * device table with a distinct answer for each item number; a test then writes its configuration,
 * builds an interfaceConf and a hardwareInfo over it, and compares the getters. Table and
 * configuration have to be in place before the interfaceConf is built, because the board answer
 * selects a layer of the section. The flash description joins several sources: the cid file, the
 * cid table and the memory size.
 */
#include "hal/hardwareInfo.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <sys/sysinfo.h>

#include <string>

#include "control/hardwareinfo_control.h"
#include "control/property_control.h"
#include "hal/hal_fixture.h"

namespace {

using Getter = std::string (hardwareInfo::*)();

// Every device getter with the item number it must send.
struct DeviceItem {
  const char* name;
  Getter getter;
  unsigned number;
};
// The fuse ids of the main, sub, wide and macro cameras have no row here: they come from
// properties and are checked in FuseIdsComeFromProperties.
const DeviceItem kDeviceItems[] = {
    {"lcd", &hardwareInfo::get_LcdInfo, 0x01},
    {"tp", &hardwareInfo::get_TPInfo, 0x02},
    {"bt", &hardwareInfo::get_BTInfo, 0x10},
    {"wifi", &hardwareInfo::get_WifiInfo, 0x11},
    {"gps", &hardwareInfo::get_GPSInfo, 0x12},
    {"fm", &hardwareInfo::get_FMInfo, 0x13},
    {"battery id", &hardwareInfo::get_BatteryID, 0x15},
    {"board id", &hardwareInfo::get_BoardID, 0x18},
    {"hall", &hardwareInfo::get_hall_sensor_model, 0x1B},
    {"pressure", &hardwareInfo::get_pressure, 0x1C},
    {"nfc", &hardwareInfo::get_nfc, 0x1D},
    {"hardware id", &hardwareInfo::get_hardwareId, 0x22},
    {"sar", &hardwareInfo::get_SarInfo, 0x33},
    {"smartpa", &hardwareInfo::get_smartpa_IC, 0x40},
    {"bms gauge", &hardwareInfo::get_bms_gauge, 0x41},
    {"sar2", &hardwareInfo::get_Sar2Info, 0x42},
    {"sub tp", &hardwareInfo::get_subTPInfo, 0x50},
    {"charge ic", &hardwareInfo::get_ChargeIC, 0x86},
    {"sub lcd", &hardwareInfo::get_subLcdInfo, 0x91},
    {"main cam", &hardwareInfo::get_MainCameraInfo, 0x05},
    {"main cam id", &hardwareInfo::get_MainCameraID, 0x16},
    {"main cam sensor", &hardwareInfo::get_MainCameraSensorID, 0x29},
    {"sub cam", &hardwareInfo::get_SubCameraInfo, 0x04},
    {"sub cam id", &hardwareInfo::get_SubCameraID, 0x17},
    {"sub cam sensor", &hardwareInfo::get_SubCameraSensorID, 0x31},
    {"main cam 2", &hardwareInfo::get_MainCameraInfo2, 0x1F},
    {"main cam 2 id", &hardwareInfo::get_MainCameraID2, 0x24},
    {"main cam 2 fuse", &hardwareInfo::get_MainCameraefuseID2, 0x26},
    {"main cam 2 sensor", &hardwareInfo::get_MainCameraSensorID2, 0x30},
    {"sub cam 2", &hardwareInfo::get_SubCameraInfo2, 0x1E},
    {"sub cam 2 id", &hardwareInfo::get_SubCameraID2, 0x23},
    {"sub cam 2 fuse", &hardwareInfo::get_SubCameraefuseID2, 0x28},
    {"sub cam 2 sensor", &hardwareInfo::get_SubCameraSensorID2, 0x32},
    {"wide", &hardwareInfo::get_WideAngleCameraInfo, 0x34},
    {"wide id", &hardwareInfo::get_WideAngleCameraID, 0x35},
    {"wide sensor", &hardwareInfo::get_WideAngleCameraSensorID, 0x37},
    {"ir", &hardwareInfo::get_IRCameraInfo, 0x38},
    {"ir id", &hardwareInfo::get_IRCameraID, 0x39},
    {"ir fuse", &hardwareInfo::get_IRCameraefuseID, 0x3A},
    {"ir sensor", &hardwareInfo::get_IRCameraSensorID, 0x3B},
    {"macro", &hardwareInfo::get_MacroCameraInfo, 0x3C},
    {"macro id", &hardwareInfo::get_MacroCameraID, 0x3D},
    {"macro sensor", &hardwareInfo::get_MacroCameraSensorID, 0x3F},
    {"front wide", &hardwareInfo::get_FontWideCameraInfo, 0x43},
    {"front wide id", &hardwareInfo::get_FontWideCameraID, 0x44},
    {"front wide fuse", &hardwareInfo::get_FontWideCameraefuseID, 0x45},
    {"front wide sensor", &hardwareInfo::get_FontWideCameraSensorID, 0x46},
    {"fish back", &hardwareInfo::get_fish_back_CameraInfo, 0x1A},
    {"fish back id", &hardwareInfo::get_fish_back_CameraID, 0x21},
    {"fish front", &hardwareInfo::get_fish_front_CameraInfo, 0x19},
    {"fish front id", &hardwareInfo::get_fish_front_CameraID, 0x20},
};

// Gives each number its own text, such as "item_05" for 5, so a getter that sends the wrong number
// is caught by its answer.
std::string answerOf(unsigned number) {
  char text[16];
  snprintf(text, sizeof(text), "item_%02X", number);
  return text;
}

// A driver that knows every item the library may send, answering its number.
std::string fullTable() {
  // Lists 0x01 to 0xFF in lines such as "0x05 item_05".
  std::string table;
  for (unsigned n = 1; n < 0x100; ++n) {
    char line[32];
    snprintf(line, sizeof(line), "0x%02X %s\n", n, answerOf(n).c_str());
    table += line;
  }
  return table;
}

int memoryGigabytes() {
  struct sysinfo info = {};
  sysinfo(&info);
  // totalram counts blocks of mem_unit bytes. Widening before the multiplication keeps the product
  // from overflowing where long has 32 bits.
  const unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
  const unsigned long long mib = bytes >> 20;
  return static_cast<int>(ceil(static_cast<double>(mib) / 1000.0));
}

// Counts the complaints about any key, where countLogged() looks for one given line.
int configErrors() {
  int n = 0;
  for (const auto& e : sim_log::entries()) n += e.text.find("config err.") != std::string::npos;
  return n;
}

class HardwareInfo : public testing::Test {
 protected:
  // With this table the board answers "item_18", which matches no layer in the configurations
  // below, so the plain section applies unless a test writes a table of its own.
  void SetUp() override {
    sim_hwinfo::writeTable(fullTable());
    sim_log::clear();
  }
};

// The empty section shows that these getters need no configured key.
TEST_F(HardwareInfo, EachDeviceGetterSendsItsItem) {
  hal_test::writeConfig(R"({"hardwareinfo": {}})");
  interfaceConf conf;
  hardwareInfo info(&conf);
  for (const DeviceItem& item : kDeviceItems) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ((info.*item.getter)(), answerOf(item.number));
  }
  const struct {
    // Selectors 2, 3 and 4 ask for items 0x89 to 0x8B. Any other value tried here, negative ones
    // included, falls back to 0x86, the item get_ChargeIC sends.
    int selector;
    unsigned number;
  } kSelectors[] = {{0, 0x86}, {1, 0x86}, {2, 0x89}, {3, 0x8A}, {4, 0x8B}, {5, 0x86}, {-1, 0x86}};
  for (const auto& s : kSelectors) {
    EXPECT_EQ(info.get_ChargeIC_Info(s.selector), answerOf(s.number)) << s.selector;
  }
}

TEST_F(HardwareInfo, RefusedItemsAndAMissingDeviceGiveEmptyTexts) {
  hal_test::writeConfig(R"({"hardwareinfo": {}})");
  interfaceConf conf;
  hardwareInfo info(&conf);
  // Replaced after the object was built, which works because the getters ask the device when
  // called and keep no earlier answer.
  sim_hwinfo::writeTable("0x01 reject\n0x05 \"" + std::string(64, 'L') + "\"\n");
  EXPECT_EQ(info.get_LcdInfo(), "");  // never the "Fail" left in the buffer
  EXPECT_EQ(info.get_MainCameraInfo(), std::string(64, 'L'));  // a full answer, no terminator
  EXPECT_EQ(info.get_TPInfo(), "");  // not in the driver's table
  // With the device gone a getter returns the empty text, the same as for a refused item, so
  // callers cannot tell the two apart.
  sim_hwinfo::removeDevice();
  EXPECT_EQ(info.get_LcdInfo(), "");
  EXPECT_EQ(info.get_BoardID(), "");
}

TEST_F(HardwareInfo, FuseIdsComeFromProperties) {
  hal_test::writeConfig(R"({"hardwareinfo": {}})");
  interfaceConf conf;
  hardwareInfo info(&conf);
  const struct {
    const char* property;
    Getter getter;
  } kFuse[] = {
      {"vendor.camera.sensor.rearMain.fuseID", &hardwareInfo::get_MainCameraefuseID},
      {"vendor.camera.sensor.frontMain.fuseID", &hardwareInfo::get_SubCameraefuseID},
      {"vendor.camera.sensor.rearUltra.fuseID", &hardwareInfo::get_WideAngleCameraefuseID},
      {"vendor.camera.sensor.rearMacro.fuseID", &hardwareInfo::get_MacroCameraefuseID},
  };
  for (const auto& f : kFuse) {
    SCOPED_TRACE(f.property);
    // Starts from an empty property, which also shows that the getter does not fall back to a
    // device item although the table would answer.
    sim_props::set(f.property, "");
    EXPECT_EQ((info.*f.getter)(), "");
    // The value contains the property name, so reading a neighbouring camera's property gives a
    // visible mismatch.
    sim_props::set(f.property, std::string("fuse:") + f.property);
    EXPECT_EQ((info.*f.getter)(), std::string("fuse:") + f.property);
  }
}

// Ties each configured key to its getter, with the key naming either a file or a property.
TEST_F(HardwareInfo, ConfiguredFilesAndProperties) {
  hal_test::writeConfig(R"({"hardwareinfo": {
      "fw_version_file": "/sys/hw/fw", "cid_file": "/sys/hw/cid", "vendor_name": "/sys/hw/vendor",
      "manufactureData": "/sys/hw/mdate", "serial_num_file": "/sys/hw/serial",
      "emmcid_prop": "ro.test.emmcid", "ufs_id": "/sys/hw/ufs", "chip_id": "ro.test.chip",
      "tp_lockdown_node": "/sys/hw/lockdown", "sec_dat_node": "/sys/hw/secdat",
      "cpu_feature_id_node": "/sys/hw/feature", "flash_life_a": "/sys/hw/life_a",
      "flash_life_b": "/sys/hw/life_b", "flash_life": "/sys/hw/life", "un_prop": "ro.test.un",
      "main_board_temp": "/sys/hw/temp"}})");
  // The texts are shaped to show the trimming: the two lines here are joined to "FW1FW2", the cid
  // and the serial number are cut at the first blank, the manufacture data loses one of its two
  // newlines, and flash_life keeps its blank.
  sim_root::writeNode("/sys/hw/fw", "FW1\nFW2\n");
  sim_root::writeNode("/sys/hw/cid", "KMDP6001DA 00\n");
  sim_root::writeNode("/sys/hw/vendor", "0x1CE\n");
  sim_root::writeNode("/sys/hw/mdate", "2026 11\n\n");
  sim_root::writeNode("/sys/hw/serial", "0xA1B2 x\n");
  sim_root::writeNode("/sys/hw/ufs", "UFS01\n");
  sim_root::writeNode("/sys/hw/lockdown", "LD01\n");
  sim_root::writeNode("/sys/hw/secdat", "SD01\n");
  sim_root::writeNode("/sys/hw/feature", "CF01\n");
  sim_root::writeNode("/sys/hw/life_a", "0x01\n");
  sim_root::writeNode("/sys/hw/life_b", "0x02\n");
  sim_root::writeNode("/sys/hw/life", "0x01 0x02\n");
  sim_root::writeNode("/sys/hw/temp", "31000\n");
  sim_props::set("ro.test.emmcid", "EM01");
  sim_props::set("ro.test.chip", "CH01");
  sim_props::set("ro.test.un", "UN01");
  interfaceConf conf;
  hardwareInfo info(&conf);
  // flash_name is left out on purpose: its complaint shows that missing keys are reported here
  // too, so the zero for cid_file below means something.
  EXPECT_EQ(sim_log::countLogged("", "flash_name config err."), 1);
  EXPECT_EQ(sim_log::countLogged("", "cid_file config err."), 0);

  const struct {
    Getter getter;
    const char* expected;
  } kCases[] = {
      {&hardwareInfo::get_Flash_fw, "FW1FW2"},
      {&hardwareInfo::get_flash_cid, "KMDP6001DA"},
      {&hardwareInfo::get_vendor_name, "0x1CE"},
      {&hardwareInfo::get_manufactureData, "2026 11\n"},
      {&hardwareInfo::get_cpuid, "0xA1B2"},
      {&hardwareInfo::get_emmcid, "EM01"},
      {&hardwareInfo::get_ufsId, "UFS01"},
      {&hardwareInfo::get_chipid, "CH01"},
      {&hardwareInfo::getTP_LockDown, "LD01"},
      {&hardwareInfo::get_SecDat, "SD01"},
      {&hardwareInfo::get_CpuFeatureId, "CF01"},
      {&hardwareInfo::get_flash_life_a, "0x01"},
      {&hardwareInfo::get_flash_life_b, "0x02"},
      {&hardwareInfo::get_flash_life, "0x01 0x02"},
      {&hardwareInfo::get_un, "UN01"},
      {&hardwareInfo::get_main_board_temp, "31000"},
  };
  for (const auto& c : kCases) EXPECT_EQ((info.*c.getter)(), c.expected) << c.expected;
}

TEST_F(HardwareInfo, UnconfiguredKeysAreLoggedAndAnswerEmpty) {
  // A wrong-typed key counts as missing; an absent section has no keys.
  for (const char* config : {R"({"hardwareinfo": {"cid_file": ["/sys/hw/cid"]}})", R"({})"}) {
    SCOPED_TRACE(config);
    hal_test::writeConfig(config);
    // Cleared before the object is built, so the count below covers one construction and not the
    // previous round.
    sim_log::clear();
    interfaceConf conf;
    hardwareInfo info(&conf);
    // Matches the sixteen keys given in ConfiguredFilesAndProperties plus flash_name.
    EXPECT_EQ(configErrors(), 17);
    EXPECT_EQ(sim_log::countLogged("", "cid_file config err."), 1);
    // A missing table is held as an empty JSON string, not as a null value.
    EXPECT_EQ(info.cid_tab, Json::Value(""));
    for (Getter g : {&hardwareInfo::get_cpuid, &hardwareInfo::get_emmcid, &hardwareInfo::get_chipid,
                     &hardwareInfo::get_un, &hardwareInfo::get_Flash_fw,
                     &hardwareInfo::getTP_LockDown, &hardwareInfo::get_flash_cid,
                     &hardwareInfo::get_manufactureData, &hardwareInfo::get_flash_life,
                     &hardwareInfo::get_FlashInfo, &hardwareInfo::get_main_board_temp}) {
      EXPECT_EQ((info.*g)(), "");
    }
    EXPECT_TRUE(sim_log::logged("", "get_main_board_temp has no file"));
    // Without a cid file the cid is empty, and get_FlashInfo returns before it looks at the table,
    // so the missing table is not reported.
    EXPECT_FALSE(sim_log::logged("", "cid_tab config is error."));
  }
}

// Checks how get_FlashInfo picks its text: the flash name file if configured, otherwise the cid
// translated by the table with the memory size added.
TEST_F(HardwareInfo, FlashDescriptionFromTheCidTable) {
  const std::string mem = ",mem:" + std::to_string(memoryGigabytes()) + "GB";
  struct Case {
    const char* what;
    std::string extra;  // further members of the section
    const char* cid;
    std::string expected;
    // Set when the table is absent or not a JSON object; the description is then empty, without
    // even the memory part.
    bool tableError;
  };
  // A table name matches anywhere in the cid, and names are tried in byte order, not in the order
  // written. For "KMDP6001DA" both "DP" and "KMDP" match, and "DP" sorts first and wins. The empty
  // name is part of any text and sorts before the others, so it hides them. Without a match the
  // cid itself is used.
  const Case kCases[] = {
      {"second name matches", R"("cid_tab": {"H9": "VendorA", "KM": "VendorB"})", "KMDP6001DA",
       "VendorB" + mem, false},
      {"first in byte order wins", R"("cid_tab": {"KMDP": "Long", "DP": "Short"})", "KMDP6001DA",
       "Short" + mem, false},
      {"empty name matches all", R"("cid_tab": {"": "Any", "KM": "VendorB"})", "KMDP6001DA",
       "Any" + mem, false},
      {"no match keeps the cid", R"("cid_tab": {"H9": "VendorA"})", "KMDP6001DA",
       "KMDP6001DA" + mem, false},
      {"number value as text", R"("cid_tab": {"KM": 7})", "KMDP6001DA", "7" + mem, false},
      {"object value reads empty", R"("cid_tab": {"KM": {"x": 1}})", "KMDP6001DA", mem, false},
      {"table as text", R"("cid_tab": "KM")", "KMDP6001DA", "", true},
      {"table as array", R"("cid_tab": ["KM"])", "KMDP6001DA", "", true},
      {"no table", "", "KMDP6001DA", "", true},
      {"flash name wins", R"("flash_name": "/sys/hw/flash", "cid_tab": [])", "KMDP6001DA",
       "H9HQ16AF_128GB", false},
  };
  // Cut at the blank and returned as it is: neither the memory size nor the table, here an
  // unusable array, plays a part.
  sim_root::writeNode("/sys/hw/flash", "H9HQ16AF_128GB rest\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Puts the comma in only when there are further members, since a trailing one would make the
    // JSON invalid. The closing braces end the section and the document.
    hal_test::writeConfig(R"({"hardwareinfo": {"cid_file": "/sys/hw/cid")" +
                          (c.extra.empty() ? "" : ", " + c.extra) + "}}");
    sim_root::writeNode("/sys/hw/cid", c.cid);
    sim_log::clear();
    interfaceConf conf;
    hardwareInfo info(&conf);
    EXPECT_EQ(info.get_FlashInfo(), c.expected);
    EXPECT_EQ(sim_log::logged("", "cid_tab config is error."), c.tableError);
  }
}

// Three values compete for ufs_id: the plain one, the one under "qcom" and the one under "P1EVT".
// The board layer wins over both others.
TEST_F(HardwareInfo, BoardLayerOfTheSectionApplies) {
  hal_test::writeConfig(R"({"hardwareinfo": {"ufs_id": "/sys/hw/a", "qcom": {"ufs_id": "/sys/hw/b"},
                           "P1EVT": {"ufs_id": "/sys/hw/c"}}})");
  // Item 0x18 is the board id. "P1EVT001" selects the layer "P1EVT", so the name need not equal
  // the whole answer. The table is written before conf is built, as the board is needed to pick
  // the layer.
  sim_hwinfo::writeTable("0x18 P1EVT001\n");
  interfaceConf conf;
  hardwareInfo info(&conf);
  EXPECT_EQ(info.ufs_id, "/sys/hw/c");
}

}  // namespace
