// Control words: each word's call with its arguments, the verdict it turns
// into, the LED table, the calibration flags, and the refusals that send a
// message on to the application client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_client.h"
#include "control/property_control.h"
#include "ctrl_fixture.h"
#include "support/fakes/fake_app_client.h"
#include "support/sim_root.h"

using namespace ctrl_test;

namespace {

// Dispatches control lines to an ata_ctrl table and checks the call that reached the recording
// services or the facade, the verdict and the serial reply. kWords holds one line per word with
// its expected effect and feeds both the filing test and the call test; smaller tables cover the
// special rules of single words. A line sent with ask() starts with result 7, so 0 or 1 shows that
// the table wrote a verdict and 7 that it refused the line. Recorded calls pile up in the
// fixture's fakes, so loops that count them clear them before each line.
const std::string kPass = "\r\npass\r\n";
const std::string kFail = "\r\nfail\r\n";

enum class Via { kInterface, kCustomNv, kFacade, kNothing };
// How the word's verdict follows its call.
enum class Verdict {
  kResult,    // the operation's bool (custom-NV: the record write's)
  kMinusOne,  // fails only when the operation answers -1
  kAlways,    // passes whatever the operation answers
};

// where, args and stored are read according to via. A kFacade row must supply stored, because the
// call test invokes it without a check, and its expected text is args[0].
struct WordCase {
  const char* line;
  Via via;
  int where;  // kInterface: the operation's position; kCustomNv: the product field's offset
  // kInterface: the argument texts; kCustomNv, kFacade: the text stored
  std::vector<std::string> args;
  Verdict verdict;
  const char* text = "";  // the message text after a pass
  // kFacade: what the facade's device holds afterwards
  std::function<std::string(bspFactoryComm&)> stored = nullptr;
};

std::string serialNumber(bspFactoryComm& f) {
  std::string sn;
  f.get_SN(sn);
  return sn;
}

std::string phoneSerialNumber(bspFactoryComm& f) {
  std::string sn;
  f.get_PhoneSN(sn);
  return sn;
}

// Takes the facade only to fit the signature of WordCase::stored; the value is read from the file
// the word leaves.
std::string pcbaSerialNumber(bspFactoryComm&) { return sim_root::readNode("/efs/factory/pba_sn"); }

const char* const kElabelImage = "/mnt/vendor/persist/elabel/regulatory_info.png";

// The row "setElabel,41 42" sends hexadecimal bytes, and 0x41 0x42 is the text AB expected here.
std::string elabelImage(bspFactoryComm&) { return sim_root::readNode(kElabelImage); }

std::string rudarUroNode(bspFactoryComm&) {
  return sim_root::readNode("/sys/class/velqari/rudaruro/ctrl");
}

std::string pressureData(bspFactoryComm&) {
  return sim_props::get("persist.vendor.pressure.standard_data");
}

// Every word, in filing order.
const WordCase kWords[] = {
    {"set_ntc_disable", Via::kInterface, fi::set_ntc_disable_file, {"1"}, Verdict::kResult},
    {"set_ntc_enable", Via::kInterface, fi::set_ntc_disable_file, {"0"}, Verdict::kResult},
    {"set_mtk_rtc_disable", Via::kInterface, fi::set_mtk_rtc_file, {"alarm 0"}, Verdict::kResult},
    {"set_mtk_rtc_enable", Via::kInterface, fi::set_mtk_rtc_file, {"alarm 1"}, Verdict::kResult},
    {"startcharge", Via::kInterface, fi::start_charge, {}, Verdict::kResult},
    {"stopcharge", Via::kInterface, fi::stop_charge, {}, Verdict::kResult},
    {"writemmicu,pass", Via::kInterface, fi::writeCurrentMarkBitToNV, {"1", "true"},
     Verdict::kResult},
    {"writepcbcu,fail", Via::kInterface, fi::writeCurrentMarkBitToNV, {"3", "false"},
     Verdict::kResult},
    {"modem,open", Via::kInterface, fi::ctrModem, {"true"}, Verdict::kResult},
    {"backlight,open", Via::kInterface, fi::opt_backlight, {"0", "1"}, Verdict::kResult},
    {"led,red,open", Via::kInterface, fi::open_node_led, {"true", "16711680"}, Verdict::kResult},
    {"flashlight,open,cold", Via::kInterface, fi::opt_back_flashLight, {"true", "true"},
     Verdict::kResult},
    {"setSn,SN20260001", Via::kFacade, 0, {"SN20260001"}, Verdict::kResult, "", serialNumber},
    {"setPhonesn,PSN20260001", Via::kFacade, 0, {"PSN20260001"}, Verdict::kResult, "",
     phoneSerialNumber},
    {"setCustomerSn,CSN0001", Via::kInterface, fi::set_CustomerSN, {"CSN0001"}, Verdict::kResult},
    {"setOemPhoneSn,OPS0001", Via::kInterface, fi::set_OemPhoneSn, {"OPS0001"}, Verdict::kResult},
    {"setOemMeid,A1000012345678", Via::kCustomNv, 64, {"A1000012345678"}, Verdict::kResult},
    {"setOemImei1,861234567890123", Via::kCustomNv, 96, {"861234567890123"}, Verdict::kResult},
    {"setOemImei2,861234567890131", Via::kCustomNv, 128, {"861234567890131"}, Verdict::kResult},
    {"setOemBtAddress,AA:BB:CC:DD:EE:01", Via::kInterface, fi::set_bt_address,
     {"AA:BB:CC:DD:EE:01"}, Verdict::kResult},
    {"setOemWlanAddress,AA:BB:CC:DD:EE:02", Via::kInterface, fi::set_wifi_address,
     {"AA:BB:CC:DD:EE:02"}, Verdict::kResult},
    {"setOemSingleSim,1", Via::kCustomNv, 224, {"1"}, Verdict::kResult},
    {"wechat_key,7", Via::kInterface, fi::ctrl_wechat_key, {"7"}, Verdict::kAlways, "key 7 done"},
    {"setQenCali,11111111111111", Via::kInterface, fi::set_qen_cali_flag, {"1111111111111100"},
     Verdict::kResult},
    {"setwifiaddress,AA:BB:CC:DD:EE:03", Via::kInterface, fi::set_wifi_address,
     {"AA:BB:CC:DD:EE:03"}, Verdict::kResult},
    {"setbtaddress,AA:BB:CC:DD:EE:04", Via::kInterface, fi::set_bt_address,
     {"AA:BB:CC:DD:EE:04"}, Verdict::kResult},
    {"setPCBASN,PBA0001", Via::kFacade, 0, {"PBA0001"}, Verdict::kResult, "", pcbaSerialNumber},
    {"setElabel,41 42", Via::kFacade, 0, {"AB"}, Verdict::kResult, "", elabelImage},
    {"rudaruro,open", Via::kFacade, 0, {"30"}, Verdict::kResult, "", rudarUroNode},
    {"setPressureData,1013", Via::kFacade, 0, {"1013"}, Verdict::kResult, "", pressureData},
    {"SetPLSensorCalibFlag,pass", Via::kInterface, fi::setPlSensorCalibFlag, {"true"},
     Verdict::kResult},
    {"SetPLSensorTestFlag,pass", Via::kInterface, fi::setPlSensorTestFlag, {"true"},
     Verdict::kResult},
    {"SetNfcTestFlag,fail", Via::kInterface, fi::setNfcTestFlag, {"false"}, Verdict::kResult},
    {"vibrator_cali_f0", Via::kInterface, fi::vibrator_cali, {}, Verdict::kMinusOne},
    {"setHwVersionNv,HW2.1", Via::kInterface, fi::set_hardwareVer, {"HW2.1"}, Verdict::kResult},
    {"SYNC", Via::kNothing, 0, {}, Verdict::kAlways},
};

// The 32-byte product field at `offset` as the service stored it, NULs cut.
std::string productField(fakes::FakeCustomNv& nv, int offset) {
  const std::vector<uint8_t> record = nv.stored(kProductRead);
  const char* field = reinterpret_cast<const char*>(record.data()) + offset;
  // strnlen stops at 32 in case a value fills its field without a NUL; without the limit, the
  // field at 96 could run on into the one at 128. The record must reach offset + 32, which is 256
  // for the field at 224.
  return std::string(field, strnlen(field, 32));
}

TEST_F(CtrlTest, EveryWordIsFiledForEveryBuildWithItsArgumentCount) {
  // kWords has 36 rows with different words, so this count and the lookups below together prove
  // that no filed word lacks a row. A new word needs both a row and a higher count.
  EXPECT_EQ(table->cmdMap.size(), 36u);
  for (const WordCase& c : kWords) {
    const std::string word = std::string(c.line).substr(0, std::string(c.line).find(','));
    auto it = table->cmdMap.find(word);
    ASSERT_NE(it, table->cmdMap.end()) << word;
    EXPECT_EQ(it->second->version, kAlways) << word;
    // Words given with an item need it; the others take none.
    EXPECT_EQ(it->second->paramNum, word.size() < strlen(c.line) ? 2 : 0) << word;
  }
}

TEST_F(CtrlTest, EachWordMakesItsCallAndAnswersItsResult) {
  sim_root::removeNode(kElabelImage);  // the upload's chunk then starts the image
  fi->answer(fi::ctrl_wechat_key).texts = {"key 7 done"};
  for (const WordCase& c : kWords) {
    fi->clearCalls();
    nv->clearCalls();
    const Reply r = ask(c.line);
    EXPECT_TRUE(r.served) << c.line;
    EXPECT_EQ(r.result, 0) << c.line;
    EXPECT_EQ(r.serial, kPass) << c.line;
    EXPECT_EQ(r.text, c.text) << c.line;
    switch (c.via) {
      case Via::kInterface:
        EXPECT_EQ(argsAt(c.where), std::vector<std::vector<std::string>>{c.args}) << c.line;
        EXPECT_EQ(fi->calls().size(), 1u) << c.line;
        EXPECT_TRUE(nv->calls().empty()) << c.line;
        break;
      case Via::kCustomNv:
        EXPECT_EQ(productField(*nv, c.where), c.args[0]) << c.line;
        EXPECT_EQ(nv->callsAt(kProductWrite).size(), 1u) << c.line;
        EXPECT_TRUE(fi->calls().empty()) << c.line;
        break;
      case Via::kFacade:
        EXPECT_EQ(c.stored(*facade), c.args[0]) << c.line;
        EXPECT_TRUE(fi->calls().empty()) << c.line;
        break;
      case Via::kNothing:
        EXPECT_TRUE(fi->calls().empty()) << c.line;
        EXPECT_TRUE(nv->calls().empty()) << c.line;
        break;
    }
    // The facade words' failures: the suite without a facade.
    if (c.verdict == Verdict::kAlways || c.via == Via::kFacade) continue;

    // The same word when the operation fails.
    fakes::Answer& answer = c.via == Via::kCustomNv ? nv->answer(kProductWrite) : fi->answer(c.where);
    const fakes::Answer kept = answer;
    answer.b = false;
    answer.i = -1;
    const Reply failed = ask(c.line);
    answer = kept;
    EXPECT_TRUE(failed.served) << c.line;
    EXPECT_EQ(failed.result, 1) << c.line;
    EXPECT_EQ(failed.serial, kFail) << c.line;
    EXPECT_EQ(failed.text, "") << c.line;
  }
}

TEST_F(CtrlTest, VibratorCalibrationFailsOnlyOnMinusOne) {
  for (int32_t value : {0, 1, -2, 250}) {
    fi->answer(fi::vibrator_cali).i = value;
    EXPECT_EQ(ask("vibrator_cali_f0").serial, kPass) << value;
  }
}

struct CallCase {
  const char* line;
  int position;
  std::vector<std::string> args;
};

TEST_F(CtrlTest, LedTableChoosesByTheFirstTextInTableOrder) {
  const CallCase cases[] = {
      {"led,red,open", fi::open_node_led, {"true", "16711680"}},
      {"led,led_r", fi::open_node_led, {"true", "16711680"}},
      {"led,green,open", fi::open_node_led, {"true", "65280"}},
      {"led,led_g", fi::open_node_led, {"true", "65280"}},
      {"led,blue,open", fi::open_node_led, {"true", "255"}},
      {"LED,blue,open", fi::open_node_led, {"true", "255"}},
      {"led,led_b", fi::open_node_led, {"true", "255"}},
      {"led,white,open", fi::open_node_led, {"true", "16777215"}},
      {"led,led_w", fi::open_node_led, {"true", "16777215"}},
      {"led,ir,open", fi::open_node_led, {"true", "-65536"}},
      {"led,ir,close", fi::open_node_led, {"false", "-65536"}},
      // Table order, not the place in the request, decides.
      {"led,led_g,red,open", fi::open_node_led, {"true", "16711680"}},
      // No colour named: off with colour 0.
      {"led,close", fi::open_node_led, {"false", "0"}},
      {"led,red,close", fi::open_node_led, {"false", "0"}},
      {"led,Red,open", fi::open_node_led, {"false", "0"}},
  };
  for (const CallCase& c : cases) expectOneCall(c.line, c.position, c.args);
}

TEST_F(CtrlTest, SwitchItemsAreComparedExactly) {
  const CallCase cases[] = {
      {"flashlight,open,cold", fi::opt_back_flashLight, {"true", "true"}},
      {"flashlight,open", fi::opt_back_flashLight, {"true", "false"}},
      {"flashlight,off", fi::opt_back_flashLight, {"false", "false"}},
      {"backlight,open", fi::opt_backlight, {"0", "1"}},
      {"backlight,OPEN", fi::opt_backlight, {"0", "0"}},
      {"backlight,close", fi::opt_backlight, {"0", "0"}},
      {"writemmicu,pass", fi::writeCurrentMarkBitToNV, {"1", "true"}},
      {"writemmicu,fail", fi::writeCurrentMarkBitToNV, {"1", "false"}},
      {"writemmicu,PASS", fi::writeCurrentMarkBitToNV, {"1", "false"}},
      {"writepcbcu,pass,x", fi::writeCurrentMarkBitToNV, {"3", "true"}},
      {"modem,close", fi::ctrModem, {"false"}},
      {"SetNfcTestFlag,pass", fi::setNfcTestFlag, {"true"}},
  };
  for (const CallCase& c : cases) expectOneCall(c.line, c.position, c.args);
}

TEST_F(CtrlTest, CalibrationFlagsTakeFourteenCharactersWithOrWithoutCommas) {
  const struct {
    const char* line;
    const char* record;  // "" when nothing may be written
  } cases[] = {
      {"setQenCali,11111111111111", "1111111111111100"},
      {"setQenCali,1,1,1,1,1,1,1,1,1,1,1,1,1,1", "1111111111111100"},
      {"setQenCali,1011,0011,100011,11111", "1011001110001100"},
      {"setQenCali,1x1x1x1x1x1x1x", "1010101010101000"},
      {"setQenCali,1111111111111", ""},
      {"setQenCali,1,1,1,1,1,1,1,1,1,1,1,1,1", ""},
  };
  for (const auto& c : cases) {
    fi->clearCalls();
    sim_log::clear();
    const Reply r = ask(c.line);
    EXPECT_TRUE(r.served) << c.line;
    if (*c.record == '\0') {
      EXPECT_EQ(r.serial, kFail) << c.line;
      EXPECT_TRUE(fi->calls().empty()) << c.line;
      EXPECT_TRUE(sim_log::logged("", "cali flag < 14")) << c.line;
    } else {
      EXPECT_EQ(r.serial, kPass) << c.line;
      EXPECT_EQ(argsAt(fi::set_qen_cali_flag), std::vector<std::vector<std::string>>{{c.record}})
          << c.line;
    }
  }
}

TEST_F(CtrlTest, CalibrationFlagsAreLoggedAsTheyCameAndAsTheRecord) {
  ask("setQenCali,1,0,1,0,1,0,1,0,1,0,1,0,1,1");
  EXPECT_TRUE(sim_log::logged("", "cali_str:1,0,1,0,1,0,1,0,1,0,1,0,1,1"));
  // The fourteen digits fill the fields in order, so the last two, 1 and 1, land in cali_lte and
  // cali_lte_multi; the two 5g fields are the added zeros.
  EXPECT_TRUE(sim_log::logged("",
      "qen_cali_flag:{.cali_gsm = 1, .cali_gsm_multi = 0, .cali_td = 1, .cali_td_multi = 0, "
      ".cali_w = 1, .cali_w_multi = 0, .cali_cdma = 1, .cali_cdma_multi = 0, .cali_tdd = 1, "
      ".cali_tdd_multi = 0, .cali_fdd = 1, .cali_fdd_multi = 0, .cali_lte = 1, "
      ".cali_lte_multi = 1, .cali_5g = 0, .cali_5g_multi = 0}"));
}

TEST_F(CtrlTest, WechatKeyWithoutANumberFailsWithoutRunningTheCommand) {
  for (const char* line : {"wechat_key,abc", "wechat_key,99999999999"}) {
    const Reply r = ask(line);
    EXPECT_TRUE(r.served) << line;
    EXPECT_EQ(r.serial, kFail) << line;
    EXPECT_TRUE(fi->callsAt(fi::ctrl_wechat_key).empty()) << line;
  }
}

TEST_F(CtrlTest, SyncAnswersAfterAboutASecondWhateverFollows) {
  for (const char* line : {"SYNC", "sync,x"}) {
    const auto start = std::chrono::steady_clock::now();
    const Reply r = ask(line);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_EQ(r.serial, kPass) << line;
    // The limits leave 50 ms below the second and two seconds above it for a busy machine.
    EXPECT_GE(ms, 950) << line;
    EXPECT_LT(ms, 3000) << line;
  }
}

TEST_F(CtrlTest, WordWithoutItsItemOrUnknownIsLeftForTheClient) {
  // "setOemImei1," has a comma but an empty item, which counts as missing just like no item at
  // all.
  for (const char* line : {"writemmicu", "setOemImei1,", "led", "no_such_word,1"}) {
    sim_log::clear();
    const Reply r = ask(line);
    EXPECT_FALSE(r.served) << line;
    // Text and result must be as sent, since the hub passes this same message on to the client.
    EXPECT_EQ(r.text, line) << line;
    EXPECT_EQ(r.result, kUntouched) << line;
    EXPECT_TRUE(fi->calls().empty()) << line;
    EXPECT_TRUE(nv->calls().empty()) << line;
  }
  // The loop clears the log before each line, so the word is sent once more for its message: one
  // part came, two are required.
  ask("writemmicu");
  EXPECT_TRUE(sim_log::logged("", "AT parameter:1,req:2,so error."));
}

TEST_F(CtrlTest, CountErrorIsForwardedToTheClientWhoseAnswerTheStationReads) {
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  ::android::sp<fakes::FakeAppClient> client = new fakes::FakeAppClient;
  client->answer.sub = "ctrl";
  client->answer.msg = "";
  client->answer.result = 1;  // the client's verdict differs from the table's
  ataFactoryComm::registerClient(velqari_pkg, fakes::remoteOf(client));

  const struct {
    const char* line;
    bool forwarded;
  } cases[] = {
      {"AT+CTRL=writemmicu\r\n", true},
      {"AT+CTRL=writemmicu,pass\r\n", false},
  };
  for (const auto& c : cases) {
    fi->clearCalls();
    const int before = client->calls;
    ata_msg_t m;
    ASSERT_TRUE(ATA_format_cmd_string(m, c.line));
    hub->ata_callback(&m);
    std::string reply;
    ATA_result_process(&m, reply);
    EXPECT_EQ(client->calls - before, c.forwarded ? 1 : 0) << c.line;
    EXPECT_EQ(fi->callsAt(fi::writeCurrentMarkBitToNV).size(), c.forwarded ? 0u : 1u) << c.line;
    EXPECT_EQ(reply, c.forwarded ? kFail : kPass) << c.line;
  }
  const auto records = client->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].msg), "writemmicu");
}

// Sets up no services and no facade, only the table. Its constructor copies the facade's instance,
// so in these tests the copy is null.
class NoServiceCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { table = std::make_unique<ata_ctrl>(); }
  std::unique_ptr<ata_ctrl> table;
};

TEST_F(NoServiceCtrlTest, WordsFailWhenTheirServiceIsMissing) {
  for (const char* line : {"startcharge", "vibrator_cali_f0", "led,red,open", "setOemMeid,A1",
                           "setQenCali,11111111111111"}) {
    const Reply r = ask(*table, line);
    EXPECT_TRUE(r.served) << line;
    // A missing service is a failure and not a refusal: the word still counts as served, so the
    // message is not left for the client.
    EXPECT_EQ(r.serial, kFail) << line;
  }
  EXPECT_EQ(ask(*table, "SYNC").serial, kPass);
}

// The platform's own store cannot write serial numbers: the word fails.
TEST_F(CtrlTest, SerialNumberWordsAnswerThePlatformStoresRefusal) {
  // The store is a raw pointer, so the MemoryNv from SetUp is freed before the platform's store
  // takes its place.
  delete facade->mFactoryNv;
  facade->mFactoryNv = new factoryNv(facade->mConf);
  EXPECT_EQ(ask("setSn,SN20260001").serial, kFail);
  EXPECT_TRUE(sim_log::logged("", "nonsupport set_sn"));
  EXPECT_EQ(ask("setPhonesn,PSN20260001").serial, kFail);
  EXPECT_TRUE(sim_log::logged("", "nonsupport set_PhoneSN"));
}

// These are the same six words as the kFacade rows of kWords; a new facade word belongs in both
// lists.
const char* const kFacadeWords[] = {"setSn,SN1",        "setPhonesn,PSN1",     "setPCBASN,PBA1",
                                    "setElabel,41 42",  "rudaruro,open",       "setPressureData,9"};

void expectFacadeWordsFail(ata_ctrl& table) {
  // Read beforehand because the file may already hold a value; the test asks only that it does not
  // change. The property below is compared with an empty text instead, so it must be unset at the
  // start.
  const std::string pcbaSn = sim_root::readNode("/efs/factory/pba_sn");
  for (const char* line : kFacadeWords) {
    const Reply r = ask(table, line);
    EXPECT_TRUE(r.served) << line;
    EXPECT_EQ(r.serial, kFail) << line;
  }
  EXPECT_EQ(sim_root::readNode("/efs/factory/pba_sn"), pcbaSn);
  EXPECT_EQ(sim_props::get("persist.vendor.pressure.standard_data"), "");
}

TEST_F(NoServiceCtrlTest, FacadeWordsFailWithoutAFacade) {
  ASSERT_EQ(bspFactoryComm::getInstance(), nullptr);
  expectFacadeWordsFail(*table);
  EXPECT_TRUE(sim_log::logged("", "bspFactoryComm is null"));
}

// A facade built after the table is reached by the words that read the
// instance at their call; the table's own copy stays empty.
TEST_F(NoServiceCtrlTest, FacadeBuiltAfterTheTableServesOnlyTheInstanceWords) {
  bspFactoryComm facade;
  EXPECT_EQ(ask(*table, "setSn,SN1").serial, kFail);
  EXPECT_EQ(ask(*table, "setPressureData,9").serial, kPass);
  EXPECT_EQ(sim_props::get("persist.vendor.pressure.standard_data"), "9");
}

// The table outlives the facade it copied: nothing reaches the freed facade.
TEST_F(CtrlTest, FacadeWordsFailOnceTheFacadeIsGone) {
  facade.reset();
  // The copy still holds the old address, so a null check on it would not stop a call into freed
  // memory; the words have to see by other means that the facade is gone.
  ASSERT_NE(table->facade, nullptr);
  expectFacadeWordsFail(*table);
}

// Another facade built after the copied one went: the copy is still freed
// memory, and the serial-number words fail without touching it.
TEST_F(CtrlTest, AFacadeBuiltAfterTheCopiedOneWentIsNotTheCopy) {
  facade.reset();
  bspFactoryComm second;
  ASSERT_NE(table->facade, &second);
  EXPECT_EQ(ask("setSn,SN1").serial, kFail);
  EXPECT_EQ(ask("setPhonesn,PSN1").serial, kFail);
  EXPECT_TRUE(sim_log::logged("", "bspFactoryComm copied by the table is gone"));
  EXPECT_EQ(ask("setPressureData,9").serial, kPass);  // the instance words use the new one
}

}  // namespace
