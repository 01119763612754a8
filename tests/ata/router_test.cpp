// The hub's router: the system-state answers, the customer handler, the
// command tables, and forwarding to the application client with the answer
// copied back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_base.h"
#include "ata/ata_comm_base.h"
#include "ata/ata_client.h"
#include "ata/ata_msg.h"
#include "control/property_control.h"
#include "control/log_capture.h"
#include "support/fakes/fake_app_client.h"

using android::sp;
using fakes::FakeAppClient;
using AtaEventMsg = FakeAppClient::AtaEventMsg;
using IAtaMsgEvent = FakeAppClient::IAtaMsgEvent;
using fakes::remoteOf;

namespace {

// Sends messages through the hub's ata_callback and reads the outcome from the same message, which
// the hub changes in place. Special messages meet the customer handler first, tables are filed
// under a message's sub, and what none of them serves goes on to the client registered for the
// package. A forwarded message that gets no answer ends with result 1, so several tests preset 0
// to prove the write. ATA_result_process then turns the message into the serial reply. The hub is
// one shared object, so tables and clients put into it stay after a test body ends.
ata_msg_t message(const std::string& sub, const std::string& text) {
  ata_msg_t m;
  m.sub = sub;
  m.msg = text;
  return m;
}

class Router : public ::testing::Test {
 protected:
  void SetUp() override { hub = ataFactoryComm::instantiate(); }

  // Registers a client for pkg and returns the fake behind it.
  sp<FakeAppClient> addClient(const std::string& pkg,
                             FakeAppClient::Mode mode = FakeAppClient::kAnswer) {
    sp<FakeAppClient> c = new FakeAppClient(mode);
    ataFactoryComm::registerClient(pkg, remoteOf(c));
    return c;
  }

  ataFactoryComm* hub = nullptr;
};

TEST_F(Router, InstantiateKeepsOneHubWithBothTables) {
  EXPECT_EQ(hub, ataFactoryComm::instantiate());
  EXPECT_EQ(1u, hub->bottomCmds.count("query"));
  EXPECT_EQ(1u, hub->bottomCmds.count("ctrl"));
  EXPECT_TRUE(hub->customerCmds.empty());
}

TEST_F(Router, StatReportsWhetherAClientIsRegistered) {
  ata_msg_t none = message("stat", "");
  sim_log::clear();
  hub->ata_callback(&none);
  EXPECT_EQ(0, none.result);
  EXPECT_TRUE(sim_log::logged("", "query system state"));

  sp<FakeAppClient> c = addClient(velqari_pkg);
  ata_msg_t one = message("stat", "");
  one.result = 0;
  hub->ata_callback(&one);
  EXPECT_EQ(1, one.result);
  EXPECT_EQ(0, c->calls);
}

TEST_F(Router, SystemStateQueryAnswersWithoutTheClient) {
  const struct {
    const char* text;
    bool withClient;
    int32_t result;
    const char* msg;
  } cases[] = {
      {"SYSTEM_STATE", true, 0, "pass"},
      {"SYTEM_STATE", true, 0, "pass"},
      {"SYSTEM_STATE", false, 1, "SYSTEM_STATE"},
      {"SYTEM_STATE", false, 1, "SYTEM_STATE"},
  };
  for (const auto& c : cases) {
    if (c.withClient) addClient(velqari_pkg, FakeAppClient::kSilent);
    else ataFactoryComm::unregisterClient(velqari_pkg);
    ata_msg_t m = message("query", c.text);
    m.result = 5;
    sim_log::clear();
    hub->ata_callback(&m);
    EXPECT_EQ(c.result, m.result) << c.text << c.withClient;
    EXPECT_EQ(c.msg, m.msg) << c.text << c.withClient;
    EXPECT_TRUE(sim_log::logged("", "query system state"));
    std::string reply;
    ATA_result_process(&m, reply);
    EXPECT_EQ(c.withClient ? "pass" : "\r\nfail\r\n", reply);
  }
}

TEST_F(Router, LowerCaseSystemStateIsAnOrdinaryWord) {
  sp<FakeAppClient> c = addClient(velqari_pkg);
  c->answer.result = 0;
  c->answer.msg = "from app";
  c->answer.sub = "query";
  ata_msg_t m = message("query", "system_state");
  sim_log::clear();
  hub->ata_callback(&m);
  EXPECT_EQ(1, c->calls);
  EXPECT_EQ("from app", m.msg);
  EXPECT_FALSE(sim_log::logged("", "query system state"));
}

TEST_F(Router, UnservedWordWithoutClient) {
  ata_msg_t m = message("query", "NO_SUCH_WORD");
  sim_log::clear();
  hub->ata_callback(&m);
  EXPECT_EQ(1, m.result);
  EXPECT_EQ("NO_SUCH_WORD", m.msg);
  EXPECT_TRUE(sim_log::logged("", "no client"));
  // The query kind has a table, so the line that reports a kind without one stays away; the next
  // test, with runcase, expects it.
  EXPECT_FALSE(sim_log::logged("", "nativate nonsupport this cmd,goto APP."));
}

TEST_F(Router, KindWithoutTableGoesToTheApplication) {
  ata_msg_t m;
  // The line parser lowers the kind and strips the line end: the log below shows sub runcase and
  // msg KEY_TEST.
  ASSERT_TRUE(ATA_format_cmd_string(m, "AT+RUNCASE=KEY_TEST\r\n"));
  sim_log::clear();
  hub->ata_callback(&m);
  EXPECT_EQ(1, m.result);
  EXPECT_TRUE(sim_log::logged("", "pkg:,cmd:0,sub:runcase,msg:KEY_TEST"));
  EXPECT_TRUE(sim_log::logged("", "subcmd:runcase,msg=KEY_TEST"));
  EXPECT_TRUE(sim_log::logged("", "nativate nonsupport this cmd,goto APP."));
  EXPECT_TRUE(sim_log::logged("", "no client"));
  std::string reply;
  EXPECT_TRUE(ATA_result_process(&m, reply));
  EXPECT_EQ("\r\nfail\r\n", reply);
}

TEST_F(Router, SpecialLineWithNeitherHandlerNorClientFails) {
  ata_msg_t m;
  ASSERT_TRUE(ATA_format_cmd_string(m, "AT+CSQ"));
  hub->ata_callback(&m);
  EXPECT_EQ(1, m.result);
}

// A customer table that answers one word.
class CustomerTable : public ata_base {
 public:
  CustomerTable() {
    addCmd("CSQ", 0, [this](ATParameter& p) {
      ++served;
      // rtMsg becomes the message text, as the later check on m.msg shows, while the returned true
      // becomes result 0.
      p.rtMsg = "+CSQ: 20,99";
      return true;
    });
  }
  int served = 0;
};

TEST_F(Router, CustomerHandlerTakesSpecialMessagesFirst) {
  auto* table = new CustomerTable();
  hub->customerCmds[1] = table;
  sp<FakeAppClient> c = addClient(velqari_pkg);

  ata_msg_t m;
  ASSERT_TRUE(ATA_format_cmd_string(m, "AT+CSQ"));
  sim_log::clear();
  hub->ata_callback(&m);
  EXPECT_EQ(1, table->served);
  EXPECT_EQ(0, m.result);
  EXPECT_EQ("+CSQ: 20,99", m.msg);
  EXPECT_TRUE(sim_log::logged("", "factory customer at command."));
  EXPECT_EQ(0, c->calls);

  // A special message that the handler does not serve reaches the client;
  // a message of another kind never meets the customer handler.
  ata_msg_t other;
  ASSERT_TRUE(ATA_format_cmd_string(other, "ATD123;"));
  hub->ata_callback(&other);
  EXPECT_EQ(1, c->calls);
  ata_msg_t run = message("runcase", "CSQ");
  hub->ata_callback(&run);
  EXPECT_EQ(1, table->served);
  EXPECT_EQ(2, c->calls);
  // special set on a message of any kind counts as special.
  ata_msg_t flagged = message("runcase", "AT+CSQ");
  flagged.special = 1;
  hub->ata_callback(&flagged);
  EXPECT_EQ(2, table->served);
}

// A control table with one word of every build and one of factory builds.
class ControlTable : public ata_comm_base {
 public:
  ControlTable() {
    // The count of 2 includes the word itself: "backlight,open" has two parts, and params[1] is
    // the item.
    addCmd("backlight", 2, [this](ATParameter& p) {
      ++served;
      // False is still a served command with fail as its answer; a refusal before the handler runs
      // is what sends the message to the client.
      return p.params[1] == "open";
    });
    addCmd("factoryonly", 0, [this](ATParameter&) {
      ++served;
      return true;
    });
    // The entry is marked after addCmd has filed it; the table then refuses the word unless the
    // build is a factory one.
    cmdMap["factoryonly"]->version = kFactory;
  }
  int served = 0;
};

TEST_F(Router, TableFiledUnderTheKindAnswers) {
  sim_props::clear("ro.factory_mode");
  sim_props::clear("ro.vendor.vl_factory_mode");
  delete hub->bottomCmds["ctrl"];
  auto* table = new ControlTable();
  hub->bottomCmds["ctrl"] = table;
  sp<FakeAppClient> c = addClient(velqari_pkg);
  c->answer.result = 0;
  c->answer.sub = "ctrl";
  c->answer.msg = "app";

  const struct {
    const char* line;
    bool byTable;
    const char* reply;
  } cases[] = {
      {"AT+CTRL=backlight,open\r\n", true, "\r\npass\r\n"},
      {"AT+CTRL=BACKLIGHT,close\r\n", true, "\r\nfail\r\n"},
      // Refused by the table (too few parts, another build): the client answers.
      {"AT+CTRL=backlight\r\n", false, "\r\npass\r\n"},
      {"AT+CTRL=factoryonly\r\n", false, "\r\npass\r\n"},
      {"AT+CTRL=unknown,1\r\n", false, "\r\npass\r\n"},
  };
  for (const auto& k : cases) {
    const int servedBefore = table->served;
    const int callsBefore = c->calls;
    ata_msg_t m;
    ASSERT_TRUE(ATA_format_cmd_string(m, k.line));
    sim_log::clear();
    hub->ata_callback(&m);
    EXPECT_EQ(k.byTable, table->served == servedBefore + 1) << k.line;
    EXPECT_EQ(k.byTable, c->calls == callsBefore) << k.line;
    EXPECT_EQ(k.byTable, sim_log::logged("", "factory bottom command")) << k.line;
    EXPECT_EQ(k.byTable ? "" : "app", m.msg) << k.line;
    std::string reply;
    EXPECT_TRUE(ATA_result_process(&m, reply));
    EXPECT_EQ(k.reply, reply) << k.line;
  }
}

TEST_F(Router, UnregisteredPackageIsNotFound) {
  sp<FakeAppClient> c = addClient(velqari_pkg);
  ata_msg_t m = message("runcase", "KEY_TEST");
  m.pkg = "com.other";
  m.result = 0;
  sim_log::clear();
  hub->ata_callback(&m);
  EXPECT_EQ(1, m.result);
  EXPECT_EQ("KEY_TEST", m.msg);
  EXPECT_EQ("com.other", m.pkg);
  EXPECT_TRUE(sim_log::logged("", "The limited client is not found."));
  EXPECT_EQ(0, c->calls);
  EXPECT_EQ(1u, ata_client_map.size());
  EXPECT_TRUE(ataFactoryComm::system_state());
}

TEST_F(Router, RecordCarriesTheMessageToTheClient) {
  sp<FakeAppClient> c = addClient(velqari_pkg, FakeAppClient::kSilent);
  uint8_t bytes[] = {1, 2, 0, 4};
  ata_msg_t m = message("runcase", "KEY_TEST");
  m.relayA = 0x1234;
  m.relayB = 0x1ff;
  m.cmd = 77;
  m.result = 0;
  m.special = 1;
  m.data = bytes;
  m.dataLen = sizeof(bytes);
  hub->ata_callback(&m);
  auto records = c->records();
  ASSERT_EQ(1u, records.size());
  const AtaEventMsg& r = records[0];
  EXPECT_EQ(0x34, r.relayA);
  EXPECT_EQ(0xff, r.relayB);
  EXPECT_EQ(1, r.result);
  EXPECT_EQ("runcase", std::string(r.sub));
  EXPECT_EQ("KEY_TEST", std::string(r.msg));
  // The default package was chosen, but the record names none.
  EXPECT_EQ("", std::string(r.pkg));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(r.data));
  EXPECT_EQ(0, r.reservedA);
  EXPECT_EQ(0, r.reservedB);
  EXPECT_TRUE(r.special);
}

TEST_F(Router, AnswerIsCopiedBackFieldByField) {
  sp<FakeAppClient> c = addClient("com.factory.other");
  c->answer.relayA = 0xAB;
  c->answer.relayB = 0xCD;
  c->answer.result = 0;
  c->answer.sub = "runcase";
  c->answer.msg = "done";
  c->answer.pkg = "com.factory.other";
  c->answer.special = false;
  ata_msg_t m = message("ctrl", "UNSERVED_WORD,1");
  m.pkg = "com.factory.other";
  m.cmd = 42;
  m.fromAtLine = 1;
  m.relayA = 0x7f00;
  m.special = 1;
  sim_log::clear();
  hub->ata_callback(&m);
  EXPECT_TRUE(sim_log::logged("", "onMsg end"));
  EXPECT_EQ(0xAB, m.relayA);
  EXPECT_EQ(0xCD, m.relayB);
  EXPECT_EQ(0, m.result);
  EXPECT_EQ("runcase", m.sub);
  EXPECT_EQ("done", m.msg);
  EXPECT_EQ("com.factory.other", m.pkg);
  EXPECT_EQ(0, m.special);
  EXPECT_EQ(42, m.cmd);
  EXPECT_EQ(1, m.fromAtLine);
  EXPECT_EQ(nullptr, m.data);
  EXPECT_EQ(0u, m.dataLen);
}

TEST_F(Router, AnswerWithoutDataKeepsTheMessagesData) {
  sp<FakeAppClient> c = addClient(velqari_pkg);
  c->answer.result = 0;
  uint8_t bytes[] = {9, 8};
  ata_msg_t m = message("runcase", "x");
  m.data = bytes;
  m.dataLen = 2;
  hub->ata_callback(&m);
  EXPECT_EQ(bytes, m.data);
  EXPECT_EQ(2u, m.dataLen);
}

TEST_F(Router, AnswerDataOutlivesTheCall) {
  sp<FakeAppClient> c = addClient(velqari_pkg);
  c->answer.result = 0;
  c->answer.data = std::vector<uint8_t>{0x10, 0x00, 0x30};
  ata_msg_t m = message("runcase", "x");
  hub->ata_callback(&m);
  c->answer.data = std::vector<uint8_t>{0xEE};
  ASSERT_EQ(3u, m.dataLen);
  ASSERT_NE(nullptr, m.data);
  EXPECT_EQ(0x10, m.data[0]);
  EXPECT_EQ(0x00, m.data[1]);
  EXPECT_EQ(0x30, m.data[2]);
  // A copy of the message keeps the bytes readable after the original goes.
  ata_msg_t copy;
  {
    ata_msg_t moved = m;
    m = ata_msg_t();
    copy = moved;
  }
  EXPECT_EQ(0x30, copy.data[2]);
}

TEST_F(Router, PassingAnswerTurnsIntoAPassReply) {
  sp<FakeAppClient> c = addClient(velqari_pkg);
  c->answer.result = 0;
  c->answer.sub = "runcase";
  ata_msg_t m;
  ASSERT_TRUE(ATA_format_cmd_string(m, "AT+RUNCASE=KEY_TEST\r\n"));
  hub->ata_callback(&m);
  std::string reply;
  EXPECT_TRUE(ATA_result_process(&m, reply));
  EXPECT_EQ("\r\npass\r\n", reply);
}

TEST_F(Router, ClientThatNeverAnswersLeavesTheMessageFailed) {
  sp<FakeAppClient> c = addClient(velqari_pkg, FakeAppClient::kSilent);
  ata_msg_t m = message("runcase", "KEY_TEST");
  m.result = 0;
  m.relayA = 3;
  hub->ata_callback(&m);
  EXPECT_EQ(1, c->calls);
  EXPECT_EQ(1, m.result);
  EXPECT_EQ("KEY_TEST", m.msg);
  EXPECT_EQ("runcase", m.sub);
  EXPECT_EQ(3, m.relayA);
}

TEST_F(Router, ClientDyingDuringTheCall) {
  sp<FakeAppClient> c = addClient(velqari_pkg, FakeAppClient::kDieInCall);
  ata_msg_t m = message("runcase", "KEY_TEST");
  m.result = 0;
  hub->ata_callback(&m);
  EXPECT_EQ(1, m.result);
  EXPECT_EQ("KEY_TEST", m.msg);
  sim_hidl::waitForDeathNotices();
  EXPECT_FALSE(ataFactoryComm::system_state());
  EXPECT_TRUE(sim_log::logged("", "IAtaMsgEvent hal died, set client to null,pkg:com.factory.velqari"));

  // Later messages find no client at all.
  ata_msg_t later = message("runcase", "KEY_TEST");
  sim_log::clear();
  hub->ata_callback(&later);
  EXPECT_TRUE(sim_log::logged("", "no client"));
  EXPECT_EQ(1, c->calls);
}

TEST_F(Router, CallFailingInTransportKeepsTheMessage) {
  sp<FakeAppClient> c = addClient(velqari_pkg);
  c->answer.result = 0;
  c->answer.msg = "never seen";
  sim_hidl::failNextCalls(sp<IAtaMsgEvent>(c), 1);
  ata_msg_t m = message("runcase", "KEY_TEST");
  m.result = 0;
  hub->ata_callback(&m);
  EXPECT_EQ(0, c->calls);
  EXPECT_EQ(1, m.result);
  EXPECT_EQ("KEY_TEST", m.msg);
  // The client stays registered and answers the next message.
  ata_msg_t next = message("runcase", "KEY_TEST");
  hub->ata_callback(&next);
  EXPECT_EQ(0, next.result);
  EXPECT_EQ("never seen", next.msg);
}

}  // namespace
