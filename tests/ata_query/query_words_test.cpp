// Query words without an item: the index, the reply rules of each group and
// the refusals that send a message on to the application client.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "control/property_control.h"
#include "query_fixture.h"
#include "support/sim_root.h"

using namespace query_test;

namespace {

// The framed failure as sent to the station. Which form goes out follows the result: a text "fail"
// with result 0 stays bare, and with result 1 it becomes this.
const std::string kFail = "\r\nfail\r\n";

// A word with the number of comma-separated parts it needs. The word itself counts, so 2 means one
// item, as in "mode,5", and 0 means that parts are not checked.
struct IndexEntry {
  const char* word;
  int paramNum;
};

// The words stations and the diag bridges send, with their argument counts.
const IndexEntry kIndex[] = {
    {"Dev_Name", 0}, {"CPU_Freq", 0}, {"ROM", 0}, {"RAM", 0}, {"memorytype", 0},
    {"readmmicu", 0}, {"readpcbcu", 0}, {"HW_VERSION", 0}, {"READ_HWVERSION_NV", 0},
    {"VERSION", 0}, {"CUSTOMER_VERSION", 0}, {"ANDROID", 0}, {"BoardID", 0},
    {"HwVersion_QZ", 0}, {"CpuID", 0}, {"ChipID", 0}, {"CPUNAME", 0}, {"fuseReg", 0},
    {"cpu_flash_bind", 0}, {"check_attestation_key", 0}, {"simtrayCard", 0},
    {"simtrayIsOk", 0}, {"simtray2IsOk", 0}, {"getrfcablestatus", 0}, {"flash_result", 0},
    {"calib_result", 0}, {"verify_result", 0}, {"mode", 2}, {"resfile", 2}, {"battery", 2},
    {"mainboard", 2}, {"battery_impedance", 0}, {"sensor", 2}, {"hwinfo", 2},
    {"simIsOk", 2}, {"sdCardIsOk", 0}, {"camera", 2}, {"LOGPATH", 0}, {"runintest", 0},
    {"ata_manual", 0}, {"factory_id", 0}, {"wifiaddress", 0}, {"btaddress", 0},
    {"tplockdowninfo", 0}, {"cpufeatureid", 0}, {"fp_vendor", 0}, {"fp_module", 0},
    {"fp_uid", 0}, {"check_KPH", 0}, {"customersn", 0}, {"oemphonesn", 0},
    {"oemcountrycode", 0}, {"smartpa", 2}, {"vibrator_cali_cal", 0},
    {"vibrator_cali_receive_cal", 0}, {"vibrator_cali_receive", 0}, {"vib_cal", 2},
    {"getlraicvendor", 0}, {"wechat_key_install", 2},
};

TEST_F(QueryTest, EveryWordIsFiledForEveryBuildWithItsArgumentCount) {
  EXPECT_EQ(table->cmdMap.size(), std::size(kIndex));
  for (const IndexEntry& e : kIndex) {
    auto it = table->cmdMap.find(e.word);
    ASSERT_NE(it, table->cmdMap.end()) << e.word;
    EXPECT_EQ(it->second->version, kAlways) << e.word;
    EXPECT_EQ(it->second->paramNum, e.paramNum) << e.word;
  }
}

// A word, the system property it reads, and the value that must come back unchanged.
struct PropertyCase {
  const char* word;
  const char* property;
  const char* value;
};

// The value goes out exactly as it is stored, without line ends around it, and with result 0.
// Numbers such as "11" are treated as text like the others.
TEST_F(QueryTest, PropertyWordsAnswerTheValueUnframed) {
  const PropertyCase cases[] = {
      {"Dev_Name", "ro.product.device", "p1dev"},
      {"VERSION", "ro.vendor.build.display.qenid", "QEN_1.2"},
      {"CUSTOMER_VERSION", "ro.build.display.id", "P1_V1.0.0"},
      {"ANDROID", "ro.build.version.release", "11"},
      {"HwVersion_QZ", "ro.boot.hwversion", "EVT2"},
      {"cpu_flash_bind", "vendor.sys.qen_rpmb_status", "bound"},
      {"LOGPATH", "ro.vendor.logpath", "/data/log"},
      {"ata_manual", "persist.vendor.sys.ata_manual", "1"},
      {"factory_id", "ro.vendor.ril.factory_id", "F07"},
      {"fp_vendor", "persist.vendor.sys.fp.vendor", "fpc"},
      {"fp_module", "persist.vendor.sys.fp.module", "m1"},
      {"fp_uid", "persist.vendor.sys.fp.uid", "0xA1"},
  };
  for (const PropertyCase& c : cases) {
    sim_props::set(c.property, c.value);
    const Reply r = ask(c.word);
    EXPECT_TRUE(r.served) << c.word;
    EXPECT_EQ(r.text, c.value) << c.word;
    EXPECT_EQ(r.result, 0) << c.word;
    EXPECT_EQ(r.serial, c.value) << c.word;
  }
}

// An unset property leaves an empty text, and the message is not served although its result is 0,
// so served and not result tells whether the word was answered. The bind status puts "NA" in place
// of an empty value and is therefore served.
TEST_F(QueryTest, UnsetPropertyGoesOnToTheClientExceptTheBindStatus) {
  sim_props::clear("ro.product.device");
  sim_props::clear("vendor.sys.qen_rpmb_status");
  const Reply dev = ask("Dev_Name");
  EXPECT_FALSE(dev.served);
  EXPECT_EQ(dev.text, "");
  EXPECT_EQ(dev.result, 0);

  const Reply bind = ask("cpu_flash_bind");
  EXPECT_TRUE(bind.served);
  EXPECT_EQ(bind.serial, "NA");
}

// A word and the service call that supplies its text.
struct TextCase {
  const char* word;
  int position;
};

TEST_F(QueryTest, ServiceTextWordsAnswerTheServiceTextOrGoOnWhenEmpty) {
  const TextCase cases[] = {
      {"CPU_Freq", fi::getCpuFreq},         {"memorytype", fi::getMemType},
      {"HW_VERSION", fi::get_hardwareId},    {"READ_HWVERSION_NV", fi::get_hardwareVer},
      {"BoardID", fi::get_BoardID},          {"CpuID", fi::get_cpuid},
      {"ChipID", fi::get_chipid},            {"CPUNAME", fi::get_cpuname},
      {"fuseReg", fi::get_SecDat},           {"wifiaddress", fi::get_wifi_address},
      {"btaddress", fi::get_bt_address},      {"tplockdowninfo", fi::getTP_LockDown},
      {"cpufeatureid", fi::get_CpuFeatureId}, {"getlraicvendor", fi::getVibVendor},
  };
  for (const TextCase& c : cases) {
    const std::string text = std::string("text of ") + c.word;
    answerText(c.position, text);
    const Reply r = ask(c.word);
    EXPECT_TRUE(r.served) << c.word;
    EXPECT_EQ(r.serial, text) << c.word;

    answerText(c.position, "");
    const Reply empty = ask(c.word);
    EXPECT_FALSE(empty.served) << c.word;
    EXPECT_EQ(empty.text, "") << c.word;
  }
}

// A word, the number scripted at its service call, and the decimal text expected for it.
struct NumberCase {
  const char* word;
  int position;
  int32_t value;
  const char* reply;
};

TEST_F(QueryTest, NumberWordsAnswerSignedDecimalWithTheirUnit) {
  const NumberCase cases[] = {
      {"ROM", fi::getRomSize, 128, "128G"},
      {"rom", fi::getRomSize, 4, "4G"},
      {"RAM", fi::getRamSize, -1, "-1G"},
      {"battery_impedance", fi::get_battery_impedance, 250, "250"},
      {"vibrator_cali_cal", fi::vibrator_cali_cal, -3, "-3"},
      {"vibrator_cali_receive_cal", fi::vibrator_cali_receive_cal, 2147483647, "2147483647"},
      {"vibrator_cali_receive", fi::vibrator_cali_receive, 0, "0"},
  };
  for (const NumberCase& c : cases) {
    answerInt(c.position, c.value);
    const Reply r = ask(c.word);
    EXPECT_TRUE(r.served) << c.word;
    EXPECT_EQ(r.result, 0) << c.word;
    EXPECT_EQ(r.serial, c.reply) << c.word;
  }
}

TEST_F(QueryTest, RuninTestAnswersTheResultByteOfTheRuninVector) {
  struct Case {
    std::vector<uint8_t> vector;
    const char* reply;
  };
  const Case cases[] = {
      {{100, 30, 101, 2}, "101"},
      {{0, 0, 100, 0, 9}, "100"},
      {{100, 30}, "-1"},  // too short for the accessors
  };
  for (const Case& c : cases) {
    fi->answer(fi::readRuninFlag).bytes = c.vector;
    EXPECT_EQ(ask("runintest").serial, c.reply);
  }
}

TEST_F(QueryTest, SimtrayCardAnswersTheCountUnlessItMeansNoCard) {
  struct Case {
    int32_t n;
    int result;
    const char* serial;
    const char* line;  // extra line after "simtrayCard rt = n", or nullptr
  };
  const Case cases[] = {
      {0, 1, "\r\nfail\r\n", "simtrayCard rt == 0"},
      {1, 0, "1", "simtrayCard rt == 1"},
      {-2, 0, "-2", "simtrayCard rt == 1"},
      {2, 0, "2", nullptr},
      {3, 0, "3", nullptr},
      {4, 1, "\r\nfail\r\n", "simtrayCard rt == 4"},
      {5, 1, "\r\nfail\r\n", "simtrayCard rt == 5"},
      {6, 0, "6", "simtrayCard rt == 6"},
      {7, 0, "7", "simtrayCard rt == 7"},
      {8, 0, "8", nullptr},
  };
  for (const Case& c : cases) {
    sim_log::clear();
    answerInt(fi::simtrayCard, c.n);
    const Reply r = ask("simtrayCard");
    EXPECT_EQ(r.text, std::to_string(c.n));
    EXPECT_EQ(r.result, c.result) << c.n;
    EXPECT_EQ(r.serial, c.serial) << c.n;
    EXPECT_TRUE(sim_log::logged("", "simtrayCard rt = " + std::to_string(c.n))) << c.n;
    if (c.line != nullptr) {
      EXPECT_TRUE(sim_log::logged("", c.line)) << c.n;
    }
    if (c.n == 2 || c.n == 3 || c.n == 8) {
      EXPECT_FALSE(sim_log::containsPart("rt == "));
    }
  }
}

// Text, result and serial are held apart because a failed check can have the same text but a
// different result, and the result decides whether the station gets it framed.
struct VerdictCase {
  const char* word;
  int position;
  bool check;
  const char* text;
  int result;
  const char* serial;
};

TEST_F(QueryTest, PassFailWordsFrameAFailedCheckExceptTheMarkBits) {
  const VerdictCase cases[] = {
      {"readmmicu", fi::getCurrentMarkBitFormNV, true, "pass", 0, "pass"},
      {"readmmicu", fi::getCurrentMarkBitFormNV, false, "fail", 0, "fail"},
      {"readpcbcu", fi::getCurrentMarkBitFormNV, false, "fail", 0, "fail"},
      {"simtrayIsOk", fi::simtrayIsOk, true, "pass", 0, "pass"},
      {"simtrayIsOk", fi::simtrayIsOk, false, "fail", 1, "\r\nfail\r\n"},
      {"simtray2IsOk", fi::simtray2IsOk, false, "fail", 1, "\r\nfail\r\n"},
      {"getrfcablestatus", fi::getRFCableStatus, true, "pass", 0, "pass"},
      {"getrfcablestatus", fi::getRFCableStatus, false, "fail", 1, "\r\nfail\r\n"},
  };
  for (const VerdictCase& c : cases) {
    answerBool(c.position, c.check);
    const Reply r = ask(c.word);
    EXPECT_TRUE(r.served) << c.word;
    EXPECT_EQ(r.text, c.text) << c.word << " " << c.check;
    EXPECT_EQ(r.result, c.result) << c.word << " " << c.check;
    EXPECT_EQ(r.serial, c.serial) << c.word << " " << c.check;
  }
}

TEST_F(QueryTest, MarkBitWordsAskTheirOwnBit) {
  ask("readmmicu");
  ask("readpcbcu");
  const auto calls = fi->callsAt(fi::getCurrentMarkBitFormNV);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"1"});
  EXPECT_EQ(calls[1].args, std::vector<std::string>{"3"});
}

// The check looks at the size alone: 152 bytes of any content pass, and one byte less or more
// fails. A missing file is logged as size 0, just like an empty one, and fails the same way.
TEST_F(QueryTest, KeyboxCheckPassesOnlyForTheExactTokenSize) {
  const char* kFile = "/mnt/vendor/persist/00000000.authtokcont";
  struct Case {
    int size;  // -1: no file
    const char* serial;
  };
  // These pointers refer to the buffer of the constant kFail, which outlives the table.
  const Case cases[] = {{152, "pass"}, {151, kFail.c_str()}, {153, kFail.c_str()},
                        {0, kFail.c_str()}, {-1, kFail.c_str()}};
  for (const Case& c : cases) {
    sim_log::clear();
    if (c.size < 0) {
      // Removal is needed because the file of the previous row would otherwise still be there.
      sim_root::removeNode(kFile);
    } else {
      sim_root::writeNode(kFile, std::string(c.size, 'k'));
    }
    EXPECT_EQ(ask("check_KPH").serial, c.serial) << c.size;
    EXPECT_TRUE(sim_log::logged("", "size:" + std::to_string(c.size < 0 ? 0 : c.size))) << c.size;
  }
}

TEST_F(QueryTest, CalibrationVerdictsKeepNotTestForTextReaders) {
  const struct {
    const char* word;
    int position;
    int32_t value;
    const char* text;
    int result;
    const char* serial;
  } cases[] = {
      {"flash_result", fi::flashlightCali, 1, "pass", 0, "pass"},
      {"flash_result", fi::flashlightCali, -1, "NotTest", 1, "\r\nfail\r\n"},
      {"flash_result", fi::flashlightCali, 0, "fail", 1, "\r\nfail\r\n"},
      {"calib_result", fi::cameraCali, 2, "fail", 1, "\r\nfail\r\n"},
      {"calib_result", fi::cameraCali, 1, "pass", 0, "pass"},
      {"verify_result", fi::cameraVerify, -1, "NotTest", 1, "\r\nfail\r\n"},
      {"verify_result", fi::cameraVerify, -2, "fail", 1, "\r\nfail\r\n"},
  };
  for (const auto& c : cases) {
    answerInt(c.position, c.value);
    const Reply r = ask(c.word);
    EXPECT_TRUE(r.served) << c.word;
    EXPECT_EQ(r.text, c.text) << c.word << " " << c.value;
    EXPECT_EQ(r.result, c.result) << c.word << " " << c.value;
    EXPECT_EQ(r.serial, c.serial) << c.word << " " << c.value;
  }
}

// Fields are read by length and not up to a zero byte. The 32-character phone number leaves no
// room for a terminator, and short values keep their padding. The offsets are written as numbers
// to pin the record layout: customersn ends at 256 + 32 = 288, where oemphonesn begins.
TEST_F(QueryTest, ProductFieldsAnswerTheWhole32ByteFieldWithPadding) {
  using Record = fakes::FakeCustomNv::CUSTOM_PRODUCT_INFO;
  const struct {
    const char* word;
    size_t offset;
    std::string stored;
  } cases[] = {
      {"customersn", 256, "CSN0123456"},
      {"oemphonesn", 288, "OEMPHONE-SN-00000000000000000032"},  // fills the field
      {"oemcountrycode", 336, "IN"},
      {"customersn", 256, ""},  // nothing stored: still a 32-byte answer
  };
  for (const auto& c : cases) {
    Record record;
    memset(&record, 0x5a, sizeof(record));  // neighbours must not leak in
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
    // Zeroes just the field under test and leaves the filler around it, so a read that starts too
    // early or runs too long brings a 0x5a byte into the answer.
    memset(bytes + c.offset, 0, 32);
    // The stored text must not exceed 32 bytes, or it would overwrite the filler that guards the
    // next field.
    memcpy(bytes + c.offset, c.stored.data(), c.stored.size());
    nv->store(kProductInfoRead, record);

    const Reply r = ask(c.word);
    std::string expected = c.stored;
    // Pads with zero bytes to the field size. For "IN" that is two letters and 30 zeros.
    expected.resize(32, '\0');
    EXPECT_TRUE(r.served) << c.word;
    EXPECT_EQ(r.text, expected) << c.word;
    EXPECT_EQ(r.serial, expected) << c.word;
    EXPECT_EQ(r.serial.size(), 32u) << c.word;
  }
}

// Without a record there is no answer at all. This differs from an empty field, which is served as
// 32 zero bytes.
TEST_F(QueryTest, ProductFieldGoesOnWhenTheRecordCannotBeRead) {
  nv->answer(kProductInfoRead).callBack = false;
  const Reply r = ask("customersn");
  EXPECT_FALSE(r.served);
  EXPECT_EQ(r.text, "");
}

// Without services each group falls back to its own failure value, which then takes the usual
// path. Numbers become -1, so ROM still answers "-1G", and flash_result reads that -1 as
// "NotTest". simtrayCard serves it as a count, because -1 is not one of the values that mean no
// card. Checks become false, and texts and product fields become empty and stay unserved.
TEST_F(NoServiceQueryTest, MissingServicesGiveTheFailureAnswers) {
  const struct {
    const char* word;
    bool served;
    const char* text;
    const char* serial;
  } cases[] = {
      {"ROM", true, "-1G", "-1G"},
      {"rom", true, "-1G", "-1G"},
      {"battery_impedance", true, "-1", "-1"},
      {"runintest", true, "-1", "-1"},
      {"CPU_Freq", false, "", "\r\nfail\r\n"},
      {"HW_VERSION", false, "", "\r\nfail\r\n"},
      {"readmmicu", true, "fail", "fail"},
      {"simtrayIsOk", true, "fail", "\r\nfail\r\n"},
      {"flash_result", true, "NotTest", "\r\nfail\r\n"},
      {"simtrayCard", true, "-1", "-1"},
      {"customersn", false, "", "\r\nfail\r\n"},
  };
  for (const auto& c : cases) {
    const Reply r = ask(c.word);
    EXPECT_EQ(r.served, c.served) << c.word;
    EXPECT_EQ(r.text, c.text) << c.word;
    // For unserved rows the serial column is not compared. Their served flag and empty text are
    // what counts.
    if (c.served) {
      EXPECT_EQ(r.serial, c.serial) << c.word;
    }
  }
}

// These messages are turned away before a handler runs, so their text stays intact for the client.
// An empty last part does not count, so "hwinfo," has one part where two are needed. "SENSOR" gets
// the same complaint, which shows that its entry was found despite the case. "ROMX" is not taken
// for "ROM", as the whole word must match.
TEST_F(QueryTest, RefusedMessagesAreLeftAsTheyCameForTheClient) {
  const struct {
    const char* text;
    const char* line;  // expected log line, or nullptr
  } cases[] = {
      {"mode", "AT parameter:1,req:2,so error."},
      {"hwinfo,", "AT parameter:1,req:2,so error."},
      {"SENSOR", "AT parameter:1,req:2,so error."},
      {"NoSuchWord", nullptr},
      {"ROMX", nullptr},
      {",,,", nullptr},
      {"", "cmd is empty."},
  };
  for (const auto& c : cases) {
    sim_log::clear();
    const Reply r = ask(c.text);
    EXPECT_FALSE(r.served) << c.text;
    EXPECT_EQ(r.text, c.text) << c.text;
    EXPECT_EQ(r.result, 1) << c.text;
    EXPECT_EQ(r.serial, "\r\nfail\r\n") << c.text;
    // The entry line is expected even for an empty message, so it is written before the text is
    // looked at.
    EXPECT_TRUE(sim_log::logged("", "ata_query dealCmds")) << c.text;
    if (c.line != nullptr) {
      EXPECT_TRUE(sim_log::logged("", c.line)) << c.text;
    }
  }
  // No call in the whole table of messages, so a refusal is decided before the device is involved.
  EXPECT_TRUE(fi->calls().empty());
}

TEST_F(QueryTest, ExtraPartsOfAWordWithoutItemAreIgnored) {
  answerInt(fi::getRomSize, 64);
  EXPECT_EQ(ask("ROM,anything,else").serial, "64G");
}

TEST_F(QueryTest, WordsAreServedInFactoryAndOtherBuildsAlike) {
  const struct {
    const char* factoryMode;
    const char* vendorMode;
  } builds[] = {{nullptr, nullptr}, {"1", nullptr}, {nullptr, "1"}, {"1", "1"}, {"3", nullptr}};
  answerInt(fi::getRamSize, 8);
  for (const auto& b : builds) {
    b.factoryMode ? sim_props::set("ro.factory_mode", b.factoryMode)
                  : sim_props::clear("ro.factory_mode");
    b.vendorMode ? sim_props::set("ro.vendor.vl_factory_mode", b.vendorMode)
                 : sim_props::clear("ro.vendor.vl_factory_mode");
    EXPECT_EQ(ask("RAM").serial, "8G");
  }
}

}  // namespace
