/*
 * Checks how the named accessors of factoryNv turn a JSON section into reads and writes of NV
 * bytes. The section gives each datum a base item, an offset and a size; a test calls an accessor
 * through the store and then inspects the fake service's item at that offset, including the bytes
 * around it. A second section, with unserved, unsized and absent entries, covers the failure
 * paths. A subclass that keeps its bytes in memory shows that the accessors depend only on the
 * virtual item read and write.
 */
#include "factorynv/factoryNv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/log_capture.h"
#include "nv_test_util.h"
#include "support/fakes/fake_qcrinvopt.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFlagItem = 2497;  // test results and marks share the serial-number item
constexpr int kDataItem = 5000;

// Every datum of the section at its own bytes of two NV items.
const char* const kSection = R"({
  "mode_nv": [
    {"base": 2497, "offset": 60, "mode": 1, "size": 1},
    {"base": 2497, "offset": 10, "mode": 2, "size": 1},
    {"base": 2497, "offset": 61, "mode": 3, "size": 1}
  ],
  "flag_mmi_current_bit": {"base": 2497, "offset": 70, "size": 1},
  "flag_pcba_current_bit": {"base": 2497, "offset": 71, "size": 1},
  "tq_plsensor_calibflag": {"base": 2497, "offset": 80, "size": 1},
  "tq_plsensor_testflag": {"base": 2497, "offset": 81, "size": 2},
  "tq_nfc_testflag": {"base": 2497, "offset": 82, "size": 1},
  "flag_runin": {"base": 5000, "offset": 0, "size": 8},
  "flag_imei": {"base": 5000, "offset": 8, "size": 4},
  "flag_custornv": {"base": 5000, "offset": 12, "size": 6},
  "country_code": {"base": 5000, "offset": 18, "size": 2},
  "carrierId": {"base": 5000, "offset": 20, "size": 6},
  "hardwareVer": {"base": 5000, "offset": 26, "size": 8},
  "cali_date": {"base": 5000, "offset": 34, "size": 4},
  "tq_sim_flag": {"base": 5000, "offset": 38, "size": 4},
  "coupling_state": {"base": 5000, "offset": 42, "size": 5},
  "flag_Acc_calibration": {"base": 5000, "offset": 50, "size": 3},
  "flag_Gyro_calibration": {"base": 5000, "offset": 53, "size": 3},
  "flag_optical_calibration": {"base": 5000, "offset": 56, "size": 3},
  "flag_proximity_calibration": {"base": 5000, "offset": 59, "size": 3}
})";

// None of the 131 bytes equals 'd' (0x64): they run from 0x80 to 0xFF and then 0, 1, 2. A flag
// therefore reads clear until a test sets it.
Bytes pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(0x80 + i);
  return b;
}

// Both items are seeded again before each test. The store is a member with an initializer, so it
// is built before SetUp installs the fake.
class FactoryFlagsTest : public testing::Test {
 protected:
  void SetUp() override {
    service = fake::installQcriNvOpt();
    service->setItem(kFlagItem, pattern(131));
    service->setItem(kDataItem, pattern(131));
    sim_log::clear();
  }

  // The item bytes outside [at, at + len) are those of the pattern.
  void expectOnlyChanged(int id, size_t at, size_t len, const char* what) {
    // Works only if the item held the full pattern before the write under test. Bytes inside the
    // range are skipped, so the caller checks those itself.
    Bytes now = service->item(id);
    Bytes before = pattern(131);
    ASSERT_EQ(now.size(), before.size()) << what;
    for (size_t i = 0; i < now.size(); ++i) {
      if (i < at || i >= at + len) {
        EXPECT_EQ(now[i], before[i]) << what << " byte " << i;
      }
    }
  }

  android::sp<fake::FakeQcriNvOpt> service;
  nvtest::Store store{kSection};
};

// The entry is found by its mode number, not by its place in the list or its offset: mode 2 lies
// at byte 10, below mode 1 at byte 60. A pass is stored as 'd' and a failure as 0.
TEST_F(FactoryFlagsTest, TestResultsByMode) {
  struct Case {
    int mode;
    size_t at;
  };
  const Case kCases[] = {{1, 60}, {2, 10}, {3, 61}};
  for (const Case& c : kCases) {
    ASSERT_TRUE(store->setTestResultToNV(c.mode, true)) << c.mode;
    EXPECT_EQ(service->item(kFlagItem)[c.at], 'd') << c.mode;
    EXPECT_TRUE(store->getTestResultFromNV(c.mode)) << c.mode;
    expectOnlyChanged(kFlagItem, c.at, 1, "pass");
    ASSERT_TRUE(store->setTestResultToNV(c.mode, false)) << c.mode;
    EXPECT_EQ(service->item(kFlagItem)[c.at], 0) << c.mode;
    EXPECT_FALSE(store->getTestResultFromNV(c.mode)) << c.mode;
    // Restores the tested byte; the 0 left there would otherwise count as a stray change when the
    // next mode is checked.
    service->setItem(kFlagItem, pattern(131));
  }
  sim_log::clear();
  EXPECT_FALSE(store->setTestResultToNV(9, true));
  EXPECT_FALSE(store->getTestResultFromNV(9));
  EXPECT_TRUE(sim_log::containsPart("getNvOffset mode = 9 nonSupport."));
  // Three modes with two writes each; the unknown mode 9 must add none.
  EXPECT_EQ(service->writes().size(), 6u);
}

TEST_F(FactoryFlagsTest, MarkBitsOfModes1And3Only) {
  struct Case {
    int mode;
    size_t at;
  };
  // Mode 1 uses the flag_mmi_current_bit entry and mode 3 the flag_pcba_current_bit entry. Mode 2
  // has a test result but no mark, so it belongs to the unknown modes below.
  const Case kCases[] = {{1, 70}, {3, 71}};
  for (const Case& c : kCases) {
    ASSERT_TRUE(store->writeCurrentMarkBitToNV(c.mode, true));
    EXPECT_EQ(service->item(kFlagItem)[c.at], 'd');
    EXPECT_TRUE(store->getCurrentMarkBitFormNV(c.mode));
    ASSERT_TRUE(store->writeCurrentMarkBitToNV(c.mode, false));
    EXPECT_FALSE(store->getCurrentMarkBitFormNV(c.mode));
  }
  const int kUnknown[] = {0, 2, 4, -1};
  for (int mode : kUnknown) {
    sim_log::clear();
    EXPECT_FALSE(store->writeCurrentMarkBitToNV(mode, true)) << mode;
    EXPECT_TRUE(sim_log::containsPart("writeCurrentMarkBitToNV error,unknown mode:" +
                                      std::to_string(mode)));
    EXPECT_FALSE(store->getCurrentMarkBitFormNV(mode)) << mode;
  }
  // Two known modes, each set and cleared once; the four unknown modes never reach the service.
  EXPECT_EQ(service->writes().size(), 4u);
}

// A flag is one byte whatever size is configured. The test flag at byte 81 has size 2, which would
// cover byte 82 as well, and that byte belongs to the NFC flag; the one-byte check catches a write
// that follows the configured size.
TEST_F(FactoryFlagsTest, SensorAndNfcFlags) {
  struct Case {
    const char* name;
    bool (factoryNv::*set)(bool);
    bool (factoryNv::*get)();
    size_t at;
  };
  const Case kCases[] = {
      {"pl calib", &factoryNv::setPlSensorCalibFlag, &factoryNv::getPlSensorCalibFlag, 80},
      {"pl test", &factoryNv::setPlSensorTestFlag, &factoryNv::getPlSensorTestFlag, 81},
      {"nfc test", &factoryNv::setNfcTestFlag, &factoryNv::getNfcTestFlag, 82},
  };
  // Member function pointers are applied to the object itself, so the loop needs a plain reference
  // rather than the store's arrow operator.
  factoryNv& nv = *store.nv;
  for (const Case& c : kCases) {
    EXPECT_FALSE((nv.*c.get)()) << c.name;  // the pattern byte is not 'd'
    ASSERT_TRUE((nv.*c.set)(true)) << c.name;
    EXPECT_TRUE((nv.*c.get)()) << c.name;
    expectOnlyChanged(kFlagItem, c.at, 1, c.name);
    ASSERT_TRUE((nv.*c.set)(false)) << c.name;
    EXPECT_FALSE((nv.*c.get)()) << c.name;
    // Any byte other than 'd' is clear, upper case too.
    Bytes item = service->item(kFlagItem);
    item[c.at] = 'D';
    service->setItem(kFlagItem, item);
    EXPECT_FALSE((nv.*c.get)()) << c.name;
    service->setItem(kFlagItem, pattern(131));
  }
}

// The ranges lie back to back in the item, 0 to 7, 8 to 11, 12 to 17 and 18 to 19, so a wrong
// offset or size pulls in a neighbour's bytes.
TEST_F(FactoryFlagsTest, ByteDataReadsItsConfiguredSize) {
  const Bytes p = pattern(131);
  EXPECT_EQ(store->getRunInFlag(), Bytes(p.begin(), p.begin() + 8));
  EXPECT_EQ(store->getIMEIFlag(), Bytes(p.begin() + 8, p.begin() + 12));
  EXPECT_EQ(store->getCustorNv(), Bytes(p.begin() + 12, p.begin() + 18));
  std::vector<unsigned char> code;
  EXPECT_TRUE(store->getCountry_code(code));
  EXPECT_EQ(code, (Bytes{0x80 + 18, 0x80 + 19}));
}

TEST_F(FactoryFlagsTest, RunInFlagIsCutOrPaddedToItsSize) {
  struct Case {
    Bytes data;
    Bytes stored;
  };
  // The stored length is fixed at 8: three bytes gain five zeros, ten lose their last two, and
  // empty input clears the whole datum instead of leaving it as it was.
  const Case kCases[] = {
      {{1, 2, 3}, {1, 2, 3, 0, 0, 0, 0, 0}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{}, Bytes(8, 0)},
  };
  for (const Case& c : kCases) {
    std::vector<unsigned char> data = c.data;
    ASSERT_TRUE(store->setRunInFlag(data));
    EXPECT_EQ(store->getRunInFlag(), c.stored);
    expectOnlyChanged(kDataItem, 0, 8, "run-in");
  }
}

// Unlike the run-in flag, data that does not fit is refused rather than cut. The datum has 6
// bytes, so 4 + 2 fits, while 5 + 2 and 0 + 7 do not. Empty data at offset 6, the very end, is
// accepted.
TEST_F(FactoryFlagsTest, CustomerBytesAtAnOffsetInsideTheDatum) {
  struct Case {
    int off;
    Bytes data;
    bool ok;
  };
  const Case kCases[] = {
      {0, {1, 2}, true}, {4, {7, 8}, true}, {5, {7, 8}, false}, {-1, {7}, false}, {0, Bytes(7, 1), false},
      {6, {}, true},
  };
  for (const Case& c : kCases) {
    service->setItem(kDataItem, pattern(131));
    const size_t writesBefore = service->writes().size();
    std::vector<unsigned char> data = c.data;
    EXPECT_EQ(store->setCustorNv(c.off, data), c.ok) << c.off << "+" << c.data.size();
    if (!c.ok) {
      EXPECT_EQ(service->writes().size(), writesBefore) << c.off;
      continue;
    }
    Bytes got = store->getCustorNv();
    for (size_t i = 0; i < c.data.size(); ++i) EXPECT_EQ(got[c.off + i], c.data[i]);
    // The caller's offset counts from the start of the datum, which itself begins at byte 12 of
    // the item: offset 4 changes bytes 16 and 17.
    expectOnlyChanged(kDataItem, 12 + c.off, c.data.size(), "custor");
  }
}

TEST_F(FactoryFlagsTest, CalibrationValuesBySensorType) {
  struct Case {
    int type;
    size_t at;
  };
  // The type numbers have gaps and select separate entries: 1 the accelerometer at 50, 4 the
  // gyroscope at 53, 5 the optical entry at 56 and 8 the proximity entry at 59.
  const Case kCases[] = {{1, 50}, {4, 53}, {5, 56}, {8, 59}};
  for (const Case& c : kCases) {
    service->setItem(kDataItem, pattern(131));
    // Two bytes for a three-byte datum: the last one must be stored as 0, not left at its old
    // value.
    ASSERT_TRUE(store->saveCalibrationValueToNv(c.type, {9, 8})) << c.type;
    Bytes item = service->item(kDataItem);
    EXPECT_EQ(Bytes(item.begin() + c.at, item.begin() + c.at + 3), (Bytes{9, 8, 0})) << c.type;
    expectOnlyChanged(kDataItem, c.at, 3, "calibration");
  }
  const int kUnknown[] = {0, 2, 3, 6, 7, 9};
  for (int type : kUnknown) {
    sim_log::clear();
    EXPECT_FALSE(store->saveCalibrationValueToNv(type, {1})) << type;
    EXPECT_TRUE(sim_log::containsPart("not find type = " + std::to_string(type)));
  }
}

// Both values are four bytes, low byte first and unsigned, so four 0xFF bytes give 4294967295 and
// not -1. The date is returned as decimal text, the SIM flag as a number.
TEST_F(FactoryFlagsTest, LittleEndianNumbers) {
  struct Case {
    Bytes bytes;
    uint32_t value;
  };
  const Case kCases[] = {
      {{0xE8, 0x03, 0, 0}, 1000}, {{1, 0, 0, 0}, 1}, {{0xFF, 0xFF, 0xFF, 0xFF}, 4294967295u}, {{0, 0, 0, 0}, 0},
  };
  for (const Case& c : kCases) {
    Bytes item = pattern(131);
    std::copy(c.bytes.begin(), c.bytes.end(), item.begin() + 34);
    std::copy(c.bytes.begin(), c.bytes.end(), item.begin() + 38);
    service->setItem(kDataItem, item);
    EXPECT_EQ(store->get_cali_date(), std::to_string(c.value));
    EXPECT_EQ(store->get_tq_sim_flag(), c.value);
  }
  // An item shorter than the number: missing bytes count as zero.
  const Bytes p = pattern(131);
  // Cuts the item after byte 35, leaving two of the date's four bytes. 0xA2 + (0xA3 << 8) gives
  // 41890.
  service->setItem(kDataItem, Bytes(p.begin(), p.begin() + 36));
  EXPECT_EQ(store->get_cali_date(), std::to_string(0x80 + 34 + ((0x80 + 35) << 8)));
}

// Longer text is cut to the size, shorter text is filled with zeros so that no old characters
// remain behind it. A text of exactly six characters is stored without a terminator, so the read
// has to stop at the size; byte 26 already belongs to hardwareVer.
TEST_F(FactoryFlagsTest, TextsAreZeroPaddedToTheirSize) {
  struct Case {
    std::string text;
    std::string readBack;
    Bytes stored;
  };
  const Case kCases[] = {
      {"ab", "ab", {'a', 'b', 0, 0, 0, 0}},
      {"abcdef", "abcdef", {'a', 'b', 'c', 'd', 'e', 'f'}},
      {"abcdefgh", "abcdef", {'a', 'b', 'c', 'd', 'e', 'f'}},
      {"", "", Bytes(6, 0)},
  };
  for (const Case& c : kCases) {
    ASSERT_TRUE(store->set_carrierId(c.text)) << c.text;
    EXPECT_EQ(store->get_carrierId(), c.readBack) << c.text;
    Bytes item = service->item(kDataItem);
    EXPECT_EQ(Bytes(item.begin() + 20, item.begin() + 26), c.stored) << c.text;
    expectOnlyChanged(kDataItem, 20, 6, "carrier");
  }
  ASSERT_TRUE(store->set_hardwareVer("HW_V2"));
  EXPECT_EQ(store->get_hardwareVer(), "HW_V2");

  Bytes item = pattern(131);
  const std::string state = "ok";
  std::copy(state.begin(), state.end(), item.begin() + 42);
  // Ends the text inside its five bytes. The pattern bytes at 45 and 46 must not show up in the
  // result.
  item[44] = 0;
  service->setItem(kDataItem, item);
  EXPECT_EQ(store->get_coupling_state(), "ok");
}

// A section whose items are absent, of the "oem" kind or without a size.
class FactoryFlagsUnservedTest : public FactoryFlagsTest {
 protected:
  // Three failure kinds share this section: the oem and persist entries have no back end,
  // flag_imei, cali_date and tq_nfc_testflag have no size, and names left out have no item. The
  // store and fake of the base fixture stay available beside it.
  nvtest::Store unserved{R"({
    "flag_runin": {"base": 5000, "offset": 0, "size": 4, "type": "oem"},
    "flag_imei": {"base": 5000, "offset": 0},
    "carrierId": {"base": 5000, "offset": 0, "type": "persist", "size": 4},
    "cali_date": {"base": 5000, "offset": 0},
    "tq_nfc_testflag": {"base": 2497, "offset": 82},
    "mode_nv": [{"base": 2497, "offset": 60, "mode": 1, "size": 1, "type": "oem"}]
  })"};
};

TEST_F(FactoryFlagsUnservedTest, OperationsFailAndReadsGiveNothing) {
  std::vector<unsigned char> data{1, 2};
  sim_log::clear();
  EXPECT_FALSE(unserved->setRunInFlag(data));
  EXPECT_TRUE(sim_log::containsPart("nv_opt is null"));
  // An item nothing serves still reads as its size in zero bytes.
  EXPECT_EQ(unserved->getRunInFlag(), Bytes(4, 0));
  sim_log::clear();
  // Without a size there is no length to read, so the result is empty rather than a row of zeros
  // as for the unserved run-in flag.
  EXPECT_TRUE(unserved->getIMEIFlag().empty());
  EXPECT_TRUE(sim_log::containsPart("json config error,please config size.."));
  EXPECT_FALSE(unserved->set_carrierId("abc"));
  EXPECT_EQ(unserved->get_carrierId(), std::string(""));
  EXPECT_EQ(unserved->get_cali_date(), "0");
  EXPECT_FALSE(unserved->getNfcTestFlag());
  // Mode 1 is found in the list, but its kind has no back end, so the failure comes from the item
  // access and not from the lookup.
  EXPECT_FALSE(unserved->setTestResultToNV(1, true));
  EXPECT_FALSE(unserved->getTestResultFromNV(1));

  // Absent items.
  EXPECT_FALSE(unserved->setCustorNv(0, data));
  EXPECT_TRUE(unserved->getCustorNv().empty());
  std::vector<unsigned char> code{5};
  EXPECT_FALSE(unserved->getCountry_code(code));
  // With an absent item the caller's vector keeps its content, so the return value is what tells a
  // failure from a read.
  EXPECT_EQ(code, (std::vector<unsigned char>{5}));
  EXPECT_EQ(unserved->get_tq_sim_flag(), 0u);
  EXPECT_EQ(unserved->get_hardwareVer(), "");
  EXPECT_FALSE(unserved->set_hardwareVer("x"));
  EXPECT_FALSE(unserved->writeCurrentMarkBitToNV(1, true));
  EXPECT_FALSE(unserved->getPlSensorCalibFlag());
  EXPECT_FALSE(unserved->saveCalibrationValueToNv(1, {1}));
  // The fake is installed and would record a write, so this shows that no failed setter fell back
  // to the platform back end.
  EXPECT_TRUE(service->writes().empty());
}

TEST_F(FactoryFlagsTest, GenericReadOfAnExplicitSize) {
  // Configured with size 4, yet the explicit size of 2 decides how much is read, and the output
  // vector is resized to match.
  nvItem* item = store->flag_imei;
  std::vector<unsigned char> out{7};
  ASSERT_TRUE(store->getValueFromNvItem(item, out, 2));
  EXPECT_EQ(out, (Bytes{0x80 + 8, 0x80 + 9}));
  // A range the back-end refuses yields zeros, still reported as read.
  nvItem past = *item;
  past.offset = 130;
  ASSERT_TRUE(store->getValueFromNvItem(&past, out, 4));
  EXPECT_EQ(out, Bytes(4, 0));
  EXPECT_TRUE(sim_log::containsPart("read nv,base:5000,offset:130,size:4"));
  // Sizes no NV item can hold are refused.
  EXPECT_FALSE(store->getValueFromNvItem(item, out, -2));
  // One more than the 131 bytes of an item. Here the size itself is rejected and the call returns
  // false, unlike the range above, which is reported as read.
  EXPECT_FALSE(store->getValueFromNvItem(item, out, 132));
}

// A store that keeps its items in memory: every named accessor goes through
// the replaced virtual read and write.
class MemoryStore : public factoryNv {
 public:
  using factoryNv::factoryNv;
  using factoryNv::getValueFromNvItem;
  using factoryNv::saveValueToNvItem;
  // Bytes are addressed by offset alone and the base is ignored, so data of different items share
  // one array and must not overlap in a test. No bounds are checked: offset + off + len has to
  // stay within 256. The using-declarations keep the base class overloads of these names visible,
  // which the overrides would otherwise hide.
  bool saveValueToNvItem(nvItem* item, int off, unsigned char* data, int len) override {
    if (item == nullptr) return false;
    for (int i = 0; i < len; ++i) bytes[item->offset + off + i] = data[i];
    ++writes;
    return true;
  }
  bool getValueFromNvItem(nvItem* item, unsigned char* out, int len) override {
    // A null item fails before its offset is read, and the output stays untouched.
    if (item == nullptr) return false;
    for (int i = 0; i < len; ++i) out[i] = bytes[item->offset + i];
    return true;
  }
  unsigned char bytes[256] = {0};
  int writes = 0;
};

TEST_F(FactoryFlagsTest, NamedAccessorsGoThroughTheVirtualItemAccess) {
  // Reads the same configuration as the store, which outlives this object because it belongs to
  // the fixture.
  MemoryStore mem(&store.conf);
  ASSERT_TRUE(mem.setTestResultToNV(2, true));
  EXPECT_EQ(mem.bytes[10], 'd');
  EXPECT_TRUE(mem.getTestResultFromNV(2));
  ASSERT_TRUE(mem.setNfcTestFlag(true));
  EXPECT_TRUE(mem.getNfcTestFlag());
  ASSERT_TRUE(mem.set_carrierId("xyz"));
  EXPECT_EQ(mem.get_carrierId(), "xyz");
  // Each of the three setters must end in exactly one virtual save; the getters add none.
  EXPECT_EQ(mem.writes, 3);
  // The items still name the platform back end, yet nothing reaches the service once the virtual
  // pair is replaced.
  EXPECT_TRUE(service->writes().empty());
}

}  // namespace
