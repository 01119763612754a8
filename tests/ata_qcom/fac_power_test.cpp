// Factory groups 3 (power) and 6 (battery), and the exported display and
// sleep node helpers.
#include <gtest/gtest.h>
#include <sys/reboot.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <string>
#include <vector>

#include "ata_qcom/diag_fac_power.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/sim_root.h"
#include "utils/system_restart.h"

// The direct restart of 3/1 mode 1 would end this sandbox: replaced before
// any test runs, it only counts.
namespace restart {
std::atomic<int> calls{0};
std::atomic<int> howto{0};

int count(int how) {
  howto = how;
  ++calls;
  return 0;
}

const bool replaced = (replace_system_restart(&count), true);
}  // namespace restart

namespace {

using diag_test::facRequest;
using diag_test::le16;
using sim_log::logged;
using diag_test::Packet;
using diag_test::send;
using diag_test::RecordingTable;

Packet reply(uint16_t group, uint32_t sub, size_t length, uint8_t status,
             const std::string& text = "") {
  return diag_test::facStatusReply(group, sub, length, status, text);
}


class FacGroups : public diag_test::RoutedTest {};

// These commands report success for handing the words over, so rows whose words have no scripted
// answer still expect status 0. Mode 5 also succeeds while offering nothing.
TEST_F(FacGroups, PowerCommandsHandTheirWordsOver) {
  // Served at once, so the idle thread ends with its one message.
  table.script("power,sleep", 0, "pass");
  const struct Case {
    const char* what;
    Packet req;
    std::vector<std::string> offered;
  } cases[] = {
      {"idle", facRequest(3, 0), {"ctrl power,sleep"}},
      {"power-off", facRequest(3, 1, 0, {0}), {"ctrl power,poweroff"}},
      {"mode 5 does nothing", facRequest(3, 1, 0, {5}), {}},
      {"reboot", facRequest(3, 2), {"ctrl power,reboot"}},
      {"download mode", facRequest(3, 3), {"ctrl power,skarn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the words of the previous row, since the comparison below is against the whole list.
    table.clear();
    // The sub-command is read back from byte 8 of the request, which is enough while the numbers
    // stay below 256.
    const uint32_t sub = c.req[8];
    // Success once handed over, whatever the router made of it.
    EXPECT_EQ(reply(3, sub, 20, 0), send(c.req));
    // The idle words go out on a thread of their own.
    table.waitFor(c.offered.size(), std::chrono::seconds(3));
    EXPECT_EQ(c.offered, table.offered());
  }
  // None of these modes may take the direct restart. The counter belongs to the process and is not
  // reset, so this test has to run before PowerOffByDirectRestart when both share a process; the
  // order of definition sees to that.
  EXPECT_EQ(0, restart::calls.load());
  EXPECT_FALSE(logged("qendiag_fac_sys_reboot", "[qendiag_fac]: begin ! \n"));
  EXPECT_FALSE(logged("qendiag_fac_sys_reboot", "[qendiag_fac]: end !\n"));
}

// Holds every message until opened, so a job is seen while it runs.
class GatedTable : public RecordingTable {
 public:
  bool dealCmds(ata_msg_t* msg) override {
    const bool served = RecordingTable::dealCmds(msg);
    std::unique_lock<std::mutex> hold(gateLock);
    gateChanged.wait(hold, [this] { return open; });
    return served;
  }
  void openGate() {
    std::lock_guard<std::mutex> hold(gateLock);
    open = true;
    gateChanged.notify_all();
  }
  std::mutex gateLock;
  std::condition_variable gateChanged;
  bool open = false;
};

TEST(FacGroupsRepeated, IdleRequestsWhileOneRunsAddOneRunAndNoThread) {
  GatedTable table;
  diag_test::RoutedTables route{ataFactoryComm::instantiate(), &table};
  // Idle is counted once the diag stand-in's own threads have started.
  send(facRequest(3, 1, 0, {5}));
  const int idle = sim_root::threadsOf();
  ASSERT_EQ(reply(3, 0, 20, 0), send(facRequest(3, 0)));
  ASSERT_TRUE(table.waitFor(1, std::chrono::seconds(3)));  // running, held
  for (int i = 0; i < 299; ++i) ASSERT_EQ(reply(3, 0, 20, 0), send(facRequest(3, 0)));
  EXPECT_LE(sim_root::threadsOf(), idle + 2);
  table.openGate();
  ASSERT_TRUE(table.waitFor(2, std::chrono::seconds(3)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ((std::vector<std::string>{"ctrl power,sleep", "ctrl power,sleep"}), table.offered());
  for (int i = 0; i < 100 && sim_root::threadsOf() > idle; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(sim_root::threadsOf(), idle);
}

TEST_F(FacGroups, PowerOffByDirectRestart) {
  EXPECT_EQ(reply(3, 1, 20, 0), send(facRequest(3, 1, 0, {1})));
  // The reply can arrive before the restart is called, so the test polls for up to three seconds
  // (300 times 10 ms) and stops at the first call.
  for (int i = 0; i < 300 && restart::calls == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Exactly one call, which also relies on no earlier test in the process having restarted.
  EXPECT_EQ(1, restart::calls.load());
  EXPECT_EQ(RB_AUTOBOOT, restart::howto.load());
  EXPECT_TRUE(table.offered().empty());  // no power words for it
}

TEST_F(FacGroups, BatteryReadingsAndChargeControl) {
  // Each script gives the result, then the text. battery,voltage is left out on purpose: its row
  // covers a query that nobody answers.
  table.script("battery,current", 0, "-350");
  // The reply is 24 bytes with its text from byte 17, which leaves seven, so "123456789" comes
  // back as "1234567".
  table.script("battery,capacity", 0, "123456789");
  table.script("battery,temp", 0, "251");
  // A result of 1 discards the text: the reply has status 1 and no "47".
  table.script("battery,id", 1, "47");
  table.script("battery_impedance", 0, "160");
  table.script("mainboard,temp", 0, "30");
  table.script("stopcharge", 0, "pass");
  table.script("startcharge", 1, "fail");
  // The item and the switch are 16-bit little-endian values. Item 1 asks for the temperature and 0
  // for the battery id; switch 1 stops charging and 0 starts it. A value of 2 gets status 1
  // without a word being offered, so the expected lists are empty there.
  diag_test::expectRouted(table, {
      {"current", facRequest(6, 0), reply(6, 0, 28, 0, "-350"), {"query battery,current"}},
      {"voltage whose query fails", facRequest(6, 1), reply(6, 1, 28, 1),
       {"query battery,voltage"}},
      {"capacity cut to its 7 bytes", facRequest(6, 2), reply(6, 2, 24, 0, "1234567"),
       {"query battery,capacity"}},
      {"temperature", facRequest(6, 3, 0, le16(1)), reply(6, 3, 68, 0, "251"),
       {"query battery,temp"}},
      {"battery id answered fail", facRequest(6, 3, 0, le16(0)), reply(6, 3, 68, 1),
       {"query battery,id"}},
      {"item 2 selects nothing", facRequest(6, 3, 0, le16(2)), reply(6, 3, 68, 1), {}},
      {"stop charging", facRequest(6, 4, 0, le16(1)), reply(6, 4, 20, 0), {"ctrl stopcharge"}},
      {"start charging fails", facRequest(6, 4, 0, le16(0)), reply(6, 4, 20, 1),
       {"ctrl startcharge"}},
      {"switch 2 selects nothing", facRequest(6, 4, 0, le16(2)), reply(6, 4, 20, 1), {}},
      {"impedance", facRequest(6, 5), reply(6, 5, 28, 0, "160"), {"query battery_impedance"}},
      {"board temperature", facRequest(6, 6), reply(6, 6, 28, 0, "30"), {"query mainboard,temp"}},
  });
  EXPECT_TRUE(logged("qendiag_fac_get_bat_current", "[qendiag_fac]: begin ! \n"));
}

TEST_F(FacGroups, ItemAndSwitchNeedTheirTwoBytes) {
  // One payload byte where two are read: refused with error 3, nothing sent.
  for (uint32_t sub : {3u, 4u}) {
    // The byte 1 would be a valid choice had it been widened to 16 bits, so the refusal can only
    // come from the length.
    const Packet req = facRequest(6, sub, 0, {1});
    EXPECT_EQ(diag_test::errorReply(20, diag_test::withError(req, 3)), send(req));
  }
  EXPECT_TRUE(table.offered().empty());
}

// ---- exported node helpers -------------------------------------------------

bool nodeLogged(const std::string& text) {
  // The node helpers log under one shared tag instead of their function names. The text must match
  // whole, line feed included.
  for (const auto& e : sim_log::entries()) {
    if (e.tag == "Diag_Server_main" && e.text == text) return true;
  }
  return false;
}

TEST(PowerNodes, SetSysIdleWritesTheSleepNodes) {
  // The result is true although the blanking step fails, as the last check shows: only the node
  // writes decide it. The texts are compared exactly, and brightness alone ends in a line feed.
  EXPECT_TRUE(setSysIdle());
  EXPECT_EQ("0\n", sim_root::readNode("/sys/class/leds/lcd-backlight/brightness"));
  EXPECT_EQ("mmi", sim_root::readNode("/sys/power/wake_unlock"));
  EXPECT_EQ("mem", sim_root::readNode("/sys/power/autosleep"));
  // The profile's framebuffer is a plain file: blanking is refused.
  EXPECT_TRUE(nodeLogged("xxx::mmi_fb_blank::FB_BLANK_POWERDOWN is fail\n"));
}

TEST(PowerNodes, SetSysIdleStopsAtANodeItCannotOpen) {
  sim_root::removeNode("/sys/power/wake_unlock");
  // A known old value, so that "not written" can be told from "written" afterwards.
  sim_root::writeNode("/sys/power/autosleep", "off");
  EXPECT_FALSE(setSysIdle());
  EXPECT_TRUE(nodeLogged("/sys/power/wake_unlock open fail\n"));
  // autosleep keeps its old value, so the wake_unlock step comes first and its failure ends the
  // sequence. Swapping the two would let the device be put to sleep before the failure is noticed.
  EXPECT_EQ("off", sim_root::readNode("/sys/power/autosleep"));
}

TEST(PowerNodes, FramebufferMissing) {
  sim_root::removeNode("/dev/graphics/fb0");
  // Needed for the second check, which expects a line to be absent: SetSysIdleWritesTheSleepNodes
  // logs that same line.
  sim_log::clear();
  // With no framebuffer to open, the helper logs its entry and stops before the blanking request,
  // so the failure line does not appear.
  mmi_fb_blank(false);
  EXPECT_TRUE(nodeLogged("xxx::mmi_fb_blank\n"));
  EXPECT_FALSE(nodeLogged("xxx::mmi_fb_blank::FB_BLANK_POWERDOWN is fail\n"));
}

TEST(PowerNodes, BatteryValueKeepsEveryByte) {
  const char kNode[] = "/sys/class/power_supply/battery/voltage_now";
  const struct {
    const char* text;
    // `size` is the buffer size passed in and includes the terminator: with 4, three characters
    // fit and "4012" comes back as "401"; with 1, only the terminator fits. An empty node is a
    // success with empty text.
    int size;
    int rc;
    std::string value;
  } cases[] = {
      {"4012\n", 16, 0, "4012"},
      {"4012", 16, 0, "4012"},  // no line feed: the last digit stays
      {"4012\n", 4, 0, "401"},  // size - 1 bytes at most
      {"", 16, 0, ""},
      {"7", 1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sim_root::writeNode(kNode, c.text);
    char buf[16];
    // The fill exposes a missing terminator, since the string built from the buffer would then run
    // on into the x's.
    memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(c.rc, getBattValue(kNode, buf, c.size));
    EXPECT_EQ(c.value, std::string(buf));
  }
  char buf[8];
  EXPECT_EQ(-1, getBattValue("/sys/class/power_supply/none", buf, sizeof(buf)));
  EXPECT_TRUE(nodeLogged("/sys/class/power_supply/none open fail\n"));
  // The node still exists from the loop, so the failure comes from the size alone: with 0 there is
  // no room even for the terminator.
  EXPECT_EQ(-1, getBattValue(kNode, buf, 0));
}

}  // namespace
