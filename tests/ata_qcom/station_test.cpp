// Diag command 54: the station command set and the carrier switch, through
// the diag library's tables, with the router's tables replaced by one that
// records and answers as scripted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata_qcom/diag_carrier.h"
#include "ata_qcom/diag_station.h"
#include "control/diag_control.h"
#include "control/property_control.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/sim_root.h"
#include "utils/proc_utils.h"

using diag_test::errorReply;
using diag_test::Packet;
using diag_test::RecordingTable;
using diag_test::stationReply;
using diag_test::stationRequest;
using diag_test::switchRequest;
using sim_diag::Outcome;

namespace {

// Written by a switch request as "strNewSpec=" plus the requested word; the refused cases check
// that neither this file nor the recovery command appears.
const char kAction[] = "/data/data/com.qualcomm.qti.carrierconfigure/cache/action";
const char kRecoveryCommand[] = "/cache/recovery/command";
// Its existence is what counts: command 59 answers empty until this file is there, and the test
// creates it without content.
const char kSwitchFlag[] = "/cache/recovery/last_switch.flag";

// Each test sends packets through the real diag tables while the router's tables are replaced by
// the recording one. A routed command can therefore be checked from both ends: the message that
// reached the table and the packet that came back.
class Station : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = ataFactoryComm::instantiate();
    // The guard remembers the hub's own tables and files a raw pointer to the fixture's table in
    // their place, so it must be gone before that table is destroyed.
    routed.reset(new diag_test::RoutedTables(hub, &table));
    sim_log::clear();
    // waitForReboot compares the whole command log, so a command left from an earlier test would
    // keep it from ever matching.
    sim_root::clearCommandLog();
  }
  // Puts the hub's own tables back while the recording table still exists; otherwise the router
  // would be left with pointers into a destroyed fixture.
  void TearDown() override { routed.reset(); }

  // A missing reply is recorded as a failure but does not end the test: the caller still gets the
  // result's reply packet to compare.
  Packet reply(const Packet& req) {
    sim_diag::Result r = sim_diag::request(req);
    EXPECT_EQ(Outcome::kReply, r.outcome);
    return r.reply;
  }

  // Waits for the switch thread's last step, the recorded reboot.
  bool waitForReboot() {
    // Polls 250 times at 20 ms, so it gives up after about 5 seconds. The log must be exactly this
    // one line; any other command recorded before it makes the wait fail.
    for (int i = 0; i < 250; ++i) {
      if (sim_root::commandLog() == "reboot recovery\n") return true;
      usleep(20000);
    }
    return false;
  }

  ataFactoryComm* hub = nullptr;
  RecordingTable table;
  // Declared after the table so that it is destroyed first, even if TearDown did not run.
  std::unique_ptr<diag_test::RoutedTables> routed;
};

TEST_F(Station, NumbersWithoutACommandGetNoReply) {
  // Gaps between the served numbers and the largest 16-bit value stay silent instead of getting an
  // error packet.
  for (uint16_t cmd : {8, 9, 27, 47, 57, 61, 75, 92, 0xFFFF}) {
    EXPECT_EQ(Outcome::kNoReply, sim_diag::request(stationRequest(cmd)).outcome) << cmd;
  }
  EXPECT_TRUE(table.seen.empty());
  // A packet with only the header is treated differently from an unknown number: it gets an error
  // reply with code 20.
  const Packet bare = diag_test::header(54);
  EXPECT_EQ(errorReply(20, bare), reply(bare));
}

TEST_F(Station, RoutedCommandsSendTheirWordsAndAnswer) {
  const struct Case {
    uint16_t cmd;
    const char* sub;
    const char* msg;
    int32_t msgCmd;
    uint8_t special;
    int32_t result;  // the router's answer
    const char* value;
  } cases[] = {
      {0, "query", "EMMCID", 0, 0, 0, "answered"},
      {1, "query", "battery,current", 0, 0, 1, ""},  // failed: no value, status 1
      {3, "query", "battery,voltage", 0, 0, 0, "answered"},
      {4, "query", "battery,capacity", 0, 0, 0, "answered"},
      {5, "runcase", "HMIC_EARPIECE_LOOPBACK", 5, 0, 1, "ok"},
      {6, "runcase", "HMIC_HSPK_LOOPBACK", 6, 0, 0, "ok"},
      {7, "runcase", "HMIC_EARSPK_LOOPBACK", 7, 0, 0, "ok"},
      {10, "runcase", "EARMIC_EARPIECE_LOOPBACK", 10, 0, 0, "ok"},
      {11, "runcase", "EARMIC_EARSPK_LOOPBACK", 11, 0, 0, "ok"},
      {12, "runcase", "EARMIC_HSPK_LOOPBACK", 12, 0, 0, "ok"},
      {13, "runcase", "PREMIC_EARPIECE_LOOPBACK", 13, 0, 0, "ok"},
      {14, "ctrl", "power,poweroff", 0, 0, 1, "ok"},
      {15, "runcase", "Vibrator", 15, 0, 0, "ok"},
      {17, "query", "version", 0, 0, 0, "answered"},
      {18, "runcase", "stop", 18, 0, 0, "ok"},
      {19, "runcase", "stop", 19, 0, 0, "ok"},
      {20, "runcase", "PREMIC_EARSPK_LOOPBACK", 20, 0, 0, "ok"},
      {21, "query", "headset", 0, 0, 0, "ok"},
      {21, "query", "headset", 0, 0, 1, "fail"},
      {22, "ctrl", "write_ataflag", 0, 0, 1, "ok"},
      {24, "runcase", "SIMCARD_DETECT", 24, 0, 0, "ok"},
      {25, "query", "simIsOk,0", 0, 0, 0, "ok"},
      {26, "query", "simIsOk,1", 0, 0, 2, "fail"},
      {48, "runcase", "SPEAKER_TEST", 48, 0, 0, "ok"},
      {62, "query", "simtrayIsOk", 0, 0, 0, "0"},
      {62, "query", "simtrayIsOk", 0, 0, 1, "1"},
      {70, "query", "sensor,acc", 0, 0, 0, "answered"},
      {71, "query", "sensor,pro", 0, 0, 0, "answered"},
      {72, "query", "sensor,gyro", 0, 0, 0, "answered"},
      {73, "query", "sensor,mag", 0, 0, 0, "answered"},
      {74, "query", "sensor,sar", 0, 0, 0, "answered"},
      {76, "", "GRDMTEST=0,0", 0, 1, 0, "answered"},
      {82, "query", "battery,id", 0, 0, 0, "answered"},
      {88, "ctrl", "power,reboot", 0, 0, 0, "ok"},
      {89, "ctrl", "exit_velqari", 89, 0, 1, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    table.seen.clear();
    table.answerResult = c.result;
    EXPECT_EQ(stationReply(c.cmd, c.value), reply(stationRequest(c.cmd)));
    ASSERT_EQ(1u, table.seen.size());
    EXPECT_EQ(c.sub, table.seen[0].sub);
    EXPECT_EQ(c.msg, table.seen[0].msg);
    EXPECT_EQ(c.msgCmd, table.seen[0].cmd);
    EXPECT_EQ(c.special, table.seen[0].special);
  }
}

// A query that did not pass gives no value, whether the router answered it
// with a failure or nobody answered it (its words are still in the message).
TEST_F(Station, QueriesThatDidNotPassAnswerNoValue) {
  const uint16_t kQueryRows[] = {0, 1, 3, 4, 17, 70, 71, 72, 73, 74, 76, 82};
  for (bool answered : {true, false}) {
    table.answerUnscripted = answered;
    table.answerResult = 2;
    for (uint16_t cmd : kQueryRows) {
      SCOPED_TRACE(std::to_string(cmd) + (answered ? " failed" : " unanswered"));
      EXPECT_EQ(stationReply(cmd, ""), reply(stationRequest(cmd)));
    }
  }
}

TEST_F(Station, AnswersAreCutTo511Characters) {
  // Of 600 characters the last 89 are dropped, and the rest still goes out as an ordinary reply.
  table.answerMsg = std::string(600, 'v');
  EXPECT_EQ(stationReply(0, std::string(511, 'v')), reply(stationRequest(0)));
  // An empty answer is still replied to, with an empty value.
  table.answerMsg = "";
  EXPECT_EQ(stationReply(0, ""), reply(stationRequest(0)));  // 13 bytes, status 1
}

TEST_F(Station, IdleRunsOnAThreadOfItsOwn) {
  // The "ok" does not depend on the router's answer, and the message may not have reached the
  // table yet when it arrives.
  EXPECT_EQ(stationReply(2, "ok"), reply(stationRequest(2)));
  // The wait gives the other thread time to deliver its message, and the ASSERT keeps the reads of
  // the first element below from running on an empty list.
  ASSERT_TRUE(table.waitFor(1, std::chrono::seconds(3)));
  // The message was stored by another thread, so the list is read under the same lock that
  // dealCmds holds while appending.
  std::lock_guard<std::mutex> guard(table.lock);
  EXPECT_EQ("ctrl", table.seen[0].sub);
  EXPECT_EQ("power,sleep", table.seen[0].msg);
}

TEST_F(Station, SerialNumberAndPropertyReads) {
  // Both properties are cleared first to show their different defaults: a missing serial number
  // reads "invalid", a missing manual flag reads as an empty text.
  sim_props::clear("persist.vendor.radio.factory_sn");
  sim_props::clear("persist.vendor.sys.ata_manual");
  EXPECT_EQ(stationReply(16, "invalid"), reply(stationRequest(16)));
  EXPECT_EQ(stationReply(81, ""), reply(stationRequest(81)));
  sim_props::set("persist.vendor.radio.factory_sn", "SN0123456789");
  sim_props::set("persist.vendor.sys.ata_manual", "1");
  EXPECT_EQ(stationReply(16, "SN0123456789"), reply(stationRequest(16)));
  EXPECT_TRUE(sim_log::logged("", "FTM_SYSINFO_SN,sn:SN0123456789"));
  EXPECT_EQ(stationReply(81, "1"), reply(stationRequest(81)));
  // No factory-interface service: the run-in byte reads -1.
  EXPECT_EQ(stationReply(80, "-1"), reply(stationRequest(80)));
  EXPECT_TRUE(sim_log::logged("", "FTM_aging_nv:-1"));
  // The expected text comes from calling the same check here, so the test holds whether or not the
  // machine running it passes the card check.
  EXPECT_EQ(stationReply(23, sdcard_test() ? "ok" : "fail"), reply(stationRequest(23)));
}

TEST_F(Station, CarrierWordSelectsItsPackage) {
  // The word has to be the beginning of a carrier name, with case ignored, and "Saudi_Arabia"
  // finds the same package as "saudiarabia". "IND" fits two names and takes India, while "Indo"
  // fits only Indonesia. "indiana" is longer than "india" and so is no prefix of it; like any
  // unknown word it falls back to the speccfg package.
  const struct Case {
    const char* word;
    const char* package;
  } cases[] = {
      {"india", "/data/media/0/carrier/India.ota.zip"},
      {"IND", "/data/media/0/carrier/India.ota.zip"},  // prefix of india and indonesia
      {"Indo", "/data/media/0/carrier/Indonesia.ota.zip"},
      {"zorp", "/data/media/0/carrier/Zorp.ota.zip"},
      {"saudiarabia", "/data/media/0/carrier/SaudiArabia.ota.zip"},
      {"Saudi_Arabia", "/data/media/0/carrier/SaudiArabia.ota.zip"},
      {"UnitedArabEmirates", "/data/media/0/carrier/UnitedArabEmirates.ota.zip"},
      {"vietnam", "/data/media/0/carrier/Vietnam.ota.zip"},
      {"indiana", "/system/vendor/speccfg/ota.zip"},
      {"atlantis", "/system/vendor/speccfg/ota.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // recovery_command_write takes no argument: it reads the word from this shared buffer.
    snprintf(cmd_data, sizeof(cmd_data), "%s", c.word);
    // If a write failed and the loop went on, the file could still hold the previous row's
    // package.
    ASSERT_TRUE(recovery_command_write());
    EXPECT_EQ(std::string("--update_package=") + c.package, sim_root::readNode(kRecoveryCommand));
  }
}

TEST_F(Station, EmptyOrMultiLineWordsSelectNothing) {
  // A line break is refused at the end of a word and in the middle alike.
  for (const char* word : {"", "india\n", "in\rdia"}) {
    SCOPED_TRACE(word);
    // Both files are removed before each word, so finding one afterwards can only mean that this
    // round wrote it.
    sim_root::removeNode(kRecoveryCommand);
    sim_root::removeNode(kAction);
    snprintf(cmd_data, sizeof(cmd_data), "%s", word);
    EXPECT_FALSE(recovery_command_write());
    // switchFactory_write is handed a modifiable array of its own, separate from the shared
    // buffer.
    char copy[sizeof(cmd_data)];
    snprintf(copy, sizeof(copy), "%s", word);
    EXPECT_FALSE(switchFactory_write(copy));
    EXPECT_FALSE(sim_root::exists(kRecoveryCommand));
    EXPECT_FALSE(sim_root::exists(kAction));
  }
  // One hundred and one characters is refused for length alone, and the log line names that
  // length.
  std::string longWord(101, 'w');
  EXPECT_FALSE(switchFactory_write(&longWord[0]));
  EXPECT_TRUE(sim_log::logged("", "buf len is too long, 101"));
}

TEST_F(Station, SwitchRequestWritesBothFilesAndRebootsToRecovery) {
  // The reply only says that the switch was accepted. The files are written on another thread, so
  // they may be read only after the reboot, its last step, has been seen.
  EXPECT_EQ(stationReply(58, "ok"), reply(switchRequest("Thailand")));
  ASSERT_TRUE(waitForReboot());
  EXPECT_EQ("strNewSpec=Thailand", sim_root::readNode(kAction));
  EXPECT_EQ("--update_package=/data/media/0/carrier/Thailand.ota.zip",
            sim_root::readNode(kRecoveryCommand));
  // The logged length is that of the word: "Thailand" has 8 characters.
  EXPECT_TRUE(sim_log::logged("", "pack len = 8 ,size=0"));
}

TEST_F(Station, SwitchRequestsThatSelectNothing) {
  // A word length of 100 or more, an empty word and one holding a line end
  // are answered and start nothing.
  for (const std::string& word : {std::string(100, 'a'), std::string(), std::string("india\r\n"),
                                  std::string("in\ndia")}) {
    EXPECT_EQ(stationReply(58, "ok"), reply(switchRequest(word)));
  }
  const Packet refused[] = {
      switchRequest("india", 40),  // the word runs past the request
      stationRequest(58),          // no word fields
  };
  for (const Packet& req : refused) EXPECT_EQ(errorReply(20, req), reply(req));
  usleep(300000);
  EXPECT_EQ("", sim_root::commandLog());
  EXPECT_FALSE(sim_root::exists(kAction));
  EXPECT_FALSE(sim_root::exists(kRecoveryCommand));
}

TEST_F(Station, CurrentCarrierNeedsTheSwitchFlag) {
  EXPECT_EQ(stationReply(59, ""), reply(stationRequest(59)));  // 13 bytes, status 1
  sim_root::writeNode(kSwitchFlag, "");
  EXPECT_EQ(stationReply(59, "Default"), reply(stationRequest(59)));  // the profile's current carrier
  // The lines cover the parsing rules. An empty key and a line without "=" do no harm, strSpec0 is
  // logged but not answered, blanks and tabs around key and value are trimmed, and the first
  // strSpec1 wins, so the answer is "India" and not "Later".
  sim_root::writeNode("/system/vendor/speccfg/spec",
                      "=x\nstrSpec0=Old\nnoseparator\n\tstrSpec1 = India \t\nstrSpec1=Later\n");
  EXPECT_EQ(stationReply(59, "India"), reply(stationRequest(59)));
  EXPECT_TRUE(sim_log::logged("", "getline: strSpec0 = Old\n"));
  // The flag is still there, so this shows that the flag without a readable spec file also answers
  // empty.
  sim_root::removeNode("/system/vendor/speccfg/spec");
  EXPECT_EQ(stationReply(59, ""), reply(stationRequest(59)));
  bool tagged = false;
  for (const auto& e : sim_log::entries()) {
    // Compares the tag exactly but only the beginning of the text, because what follows the comma
    // is left open.
    tagged = tagged || (e.tag == "Diag_Server_main" &&
                        e.text.rfind("getCurrentFactory open file fail, ", 0) == 0);
  }
  EXPECT_TRUE(tagged);
}

TEST_F(Station, WipeWritesTheRecoveryCommandAndEndsTheProcess) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // death statement, instead of going on from a fork of a process that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The request runs in the child, while the two checks below run in the parent. They rely on the
  // simulated files and command log being visible across processes.
  EXPECT_EXIT(sim_diag::request(stationRequest(56)), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ("--wipe_data\n--shutdown_after\n", sim_root::readNode(kRecoveryCommand));
  EXPECT_EQ("reboot recovery\n", sim_root::commandLog());
}

TEST_F(Station, WlanNvFileSwitchRunsTheCopy) {
  const std::string dir = "/mnt/vendor/persist/";
  EXPECT_EQ(stationReply(90, "ok"), reply(stationRequest(90)));
  // Command 90 puts the "_l" file in place of the live one and 91 the "_h" file; both are checked
  // by content.
  EXPECT_EQ(sim_root::readNode(dir + "WCNSS_qcom_wlan_nv_l.bin"),
            sim_root::readNode(dir + "WCNSS_qcom_wlan_nv.bin"));
  EXPECT_TRUE(sim_log::logged("", "FTM_WIFI_LOW_SET status = 0"));
  EXPECT_EQ(stationReply(91, "ok"), reply(stationRequest(91)));
  EXPECT_EQ(sim_root::readNode(dir + "WCNSS_qcom_wlan_nv_h.bin"),
            sim_root::readNode(dir + "WCNSS_qcom_wlan_nv.bin"));
  // With the source gone the copy ends with status 1, which the reply turns into "fail".
  sim_root::removeNode(dir + "WCNSS_qcom_wlan_nv_h.bin");
  EXPECT_EQ(stationReply(91, "fail"), reply(stationRequest(91)));
  EXPECT_TRUE(sim_log::logged("", "FTM_WIFI_HIGH_SET status = 1"));
}

TEST_F(Station, WifiTestModeLoadsTheDriverAndStartsTheTool) {
  EXPECT_EQ(stationReply(60, "ok"), reply(stationRequest(60)));
  // The whole log is compared, so loading the driver must be the only command recorded; the tool
  // is started through the ctl.start property instead.
  EXPECT_EQ("insmod /vendor/lib/modules/wlan.ko con_mode=5\n", sim_root::commandLog());
  EXPECT_EQ("ptt_ffbm", sim_props::get("ctl.start"));
  EXPECT_TRUE(sim_log::logged("", "wifi_set_prop is ok\n"));
}

TEST_F(Station, NoReplyBufferMeansNoReply) {
  // With no buffer to be had, not even an error packet can be sent, so the log line is the only
  // trace.
  sim_diag::failNextAlloc(1);
  EXPECT_EQ(Outcome::kNoReply, sim_diag::request(stationRequest(0)).outcome);
  EXPECT_TRUE(sim_log::logged("", "ftm_read_file: diagpkt_subsys_alloc failed"));
}

// Needs no router, hence no fixture. The literal, the std::string and the null pointer are each
// accepted and give an empty text.
TEST(StationValues, ValueMapAnswersEmpty) {
  EXPECT_EQ("", get_value("anything"));
  EXPECT_EQ("", get_value(std::string("anything")));
  EXPECT_EQ("", get_value(static_cast<const char*>(nullptr)));
}

}  // namespace
