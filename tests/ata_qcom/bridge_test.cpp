// The bridges from diag handlers to the AT router, and the diag workers.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_base.h"
#include "ata_qcom/ata_qcom.h"
#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_carrier.h"
#include "ata_qcom/diag_workers.h"
#include "diag_packets.h"
#include "recording_table.h"
#include "support/sim_root.h"


// The carrier switch's two writers are replaced here, so that its steps can
// be watched and held.
namespace station {
// The two writers hold this while they touch the state below. A test whose switch runs on another
// thread must hold it too.
std::mutex lock;
// Serves both directions: writers announce a new step, and a test announces that the hold is over.
// The waiters look for different things, so wake them all.
std::condition_variable changed;
// Each writer adds its name and the word it saw, such as "write CMCC". Entries stay until a test
// clears them.
std::vector<std::string> steps;
bool writeOk = true;
bool recoveryOk = true;
// While set, the action file write waits: the switch is held mid-way.
bool holdWrite = false;

bool waitForSteps(size_t count) {
  std::unique_lock<std::mutex> guard(lock);
  return changed.wait_for(guard, std::chrono::seconds(5), [&] { return steps.size() >= count; });
}

bool writeAction(char* word) {
  std::unique_lock<std::mutex> guard(lock);
  steps.push_back(std::string("write ") + word);
  changed.notify_all();
  changed.wait(guard, [] { return !holdWrite; });
  return writeOk;
}

bool writeRecovery() {
  std::lock_guard<std::mutex> guard(lock);
  steps.push_back(std::string("recovery ") + cmd_data);
  changed.notify_all();
  return recoveryOk;
}

const bool replaced = (replace_carrier_writers({&writeAction, &writeRecovery}), true);
}  // namespace station

namespace {

using Clock = std::chrono::steady_clock;
using diag_test::RecordingTable;

// Routes the hub's messages to a recording table, so that a test sees what a bridge sent and
// chooses what it gets back.
class Bridges : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = ataFactoryComm::instantiate();
    // The bridges send through this global, so it must be the hub whose tables are replaced in the
    // next step.
    ASSERT_EQ(hub, qcom_ata_Ctr);
    routed.reset(new diag_test::RoutedTables(hub, &table));
    sim_log::clear();
  }
  void TearDown() override { routed.reset(); }

  ataFactoryComm* hub = nullptr;
  RecordingTable table;
  // Keeps a pointer to the table. Declared after it, so it would be destroyed first even without
  // the reset in TearDown.
  std::unique_ptr<diag_test::RoutedTables> routed;
};

TEST_F(Bridges, EachBridgeBuildsItsMessage) {
  // The calls are wrapped because the bridges differ in their parameters. Only run_case and
  // ctr_velqari carry a number into cmd, only AT text sets special and leaves sub empty, and a
  // NULL name becomes an empty message.
  const struct Case {
    const char* what;
    std::function<void()> call;
    const char* sub;
    const char* msg;
    int32_t cmd;
    uint8_t special;
  } cases[] = {
      {"power", [] { send_power_cmd("power,sleep"); }, "ctrl", "power,sleep", 0, 0},
      {"ctrl", [] { send_ctrl_cmd("led,close"); }, "ctrl", "led,close", 0, 0},
      {"query", [] { send_query_cmd("Dev_Name"); }, "query", "Dev_Name", 0, 0},
      {"AT text", [] { send_AT_cmd("GRDMTEST=0,0"); }, "", "GRDMTEST=0,0", 0, 1},
      {"case 0", [] { run_case(0, "case_name:KEY_TEST"); }, "runcase", "case_name:KEY_TEST", 0, 0},
      {"case 24", [] { run_case(24, "SIMCARD_DETECT"); }, "runcase", "SIMCARD_DETECT", 24, 0},
      {"velqari", [] { ctr_velqari(89, "exit_velqari"); }, "ctrl", "exit_velqari", 89, 0},
      {"NULL name", [] { run_case(3, nullptr); }, "runcase", "", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table.seen.clear();
    c.call();
    ASSERT_EQ(1u, table.seen.size());
    const ata_msg_t& m = table.seen[0];
    EXPECT_EQ(c.sub, m.sub);
    EXPECT_EQ(c.msg, m.msg);
    EXPECT_EQ(c.cmd, m.cmd);
    EXPECT_EQ(c.special, m.special);
    // Everything else as a fresh message: unanswered, no client, no data.
    EXPECT_EQ(1, m.result);
    EXPECT_EQ(0, m.relayA);
    EXPECT_EQ(0, m.relayB);
    EXPECT_EQ(0, m.fromAtLine);
    EXPECT_EQ("", m.pkg);
    EXPECT_EQ(nullptr, m.data);
    EXPECT_EQ(0u, m.dataLen);
  }
}

// The table's result and text must reach the caller, while sub stays as it was sent.
TEST_F(Bridges, AnswersComeBack) {
  table.answerResult = 0;
  table.answerMsg = "NotTest";
  ata_msg_t q = send_query_cmd("cali_verdict");
  EXPECT_EQ(0, q.result);
  EXPECT_EQ("NotTest", q.msg);
  EXPECT_EQ("query", q.sub);
  ata_msg_t a = send_AT_cmd("AT+X");
  EXPECT_EQ("NotTest", a.msg);

  // 7 is neither the 1 of an unanswered message nor the 0 used above, so it can only have come
  // from the table.
  table.answerResult = 7;
  EXPECT_EQ(7, run_case(0, "KEY_TEST"));
  EXPECT_EQ(7, ctr_velqari(0, "exit_velqari"));
  EXPECT_EQ(7, send_ctrl_cmd("x").result);
  // The power words report success whatever the router made of them.
  EXPECT_EQ(1, send_power_cmd("power,poweroff"));
  table.answerResult = 0;
  EXPECT_EQ(1, send_power_cmd("power,reboot"));
}

TEST_F(Bridges, LedTipClosesAfterItsOwnDelay) {
  const struct {
    uint8_t delay;
  } cases[] = {{0}, {1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.delay));
    table.seen.clear();
    table.when.clear();
    sim_log::clear();
    // Taken before the worker starts, so the measured time cannot come out shorter than the
    // worker's own delay.
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(0, diag_start_worker(close_led_tip, led_tip_delay(c.delay)));
    ASSERT_TRUE(table.waitFor(1, std::chrono::seconds(c.delay + 3)));
    // The message was recorded on the worker's thread, so the table is read under its lock.
    std::lock_guard<std::mutex> guard(table.lock);
    EXPECT_EQ("ctrl", table.seen[0].sub);
    EXPECT_EQ("led,close", table.seen[0].msg);
    const auto waited = table.when[0] - start;
    EXPECT_GE(waited, std::chrono::seconds(c.delay));
    // With the lower bound this gives 0 to 0.8 seconds for delay 0 and 1 to 1.8 for delay 1. The
    // ranges do not overlap, so a worker using the other delay fails.
    EXPECT_LT(waited, std::chrono::milliseconds(c.delay * 1000 + 800));
  }
  // The log line follows the message; give the thread a moment.
  for (int i = 0; i < 50 && !sim_log::logged("close_led_tip", "close led tip sucess"); ++i) usleep(10000);
  EXPECT_TRUE(sim_log::logged("close_led_tip", "close led tip sucess"));
}

TEST_F(Bridges, IdleWorkerSendsTheSleepWords) {
  ASSERT_EQ(0, diag_start_worker(system_idle_fun, nullptr));
  ASSERT_TRUE(table.waitFor(1, std::chrono::seconds(3)));
  std::lock_guard<std::mutex> guard(table.lock);
  EXPECT_EQ("ctrl", table.seen[0].sub);
  EXPECT_EQ("power,sleep", table.seen[0].msg);
}

TEST(BridgesWithoutHub, MessagesStayUnanswered) {
  // The test means nothing once a hub exists, so it stops here if an earlier test in the same
  // process left one.
  ASSERT_EQ(nullptr, qcom_ata_Ctr);
  EXPECT_EQ(1, run_case(0, "KEY_TEST"));
  EXPECT_EQ(1, ctr_velqari(89, "exit_velqari"));
  ata_msg_t q = send_query_cmd("VERSION");
  // Nobody touched the message: the result is still the initial 1 and the text is still the
  // question, which a caller must not take for an answer.
  EXPECT_EQ(1, q.result);
  EXPECT_EQ("VERSION", q.msg);
  EXPECT_EQ(1, send_power_cmd("power,sleep"));
}

TEST(DiagWorkers, RebootRoutinesAskForTheirTarget) {
  sim_root::clearCommandLog();
  recovery_reboot(nullptr);
  fastboot_reboot(nullptr);
  // The log keeps the commands in the order they were run, one to a line.
  EXPECT_EQ("reboot recovery\nreboot bootloader\n", sim_root::commandLog());
}

// Atomic because the timer may call back on another thread while the test reads the count.
std::atomic<int> gTimerCalls{0};
void countTimer(void* arg) {
  // A call with any other argument is not counted, so it would fail the test as a missing call.
  if (arg == nullptr) ++gTimerCalls;
}

TEST(DiagWorkers, OneShotTimerFiresOnceOrReportsItsFailure) {
  sim_log::clear();
  const int rc = qendiag_timer_def(1, countTimer);
  if (rc == 0) {
    // A phone with a wake-up alarm clock: one call, a second later.
    EXPECT_TRUE(sim_log::logged("qendiag_timer_def", "timer_create successfully at mrdiag_timer_def.\n"));
    usleep(700000);
    // The count is read 0.7, 2.0 and 3.5 seconds after the start: before the one-second mark,
    // after it, and late enough for a repeating timer to have fired again.
    EXPECT_EQ(0, gTimerCalls.load());
    usleep(1300000);
    EXPECT_EQ(1, gTimerCalls.load());
    usleep(1500000);
    EXPECT_EQ(1, gTimerCalls.load());
  } else {
    // No alarm clock here (the sandbox has none): refused, and never fires.
    EXPECT_EQ(-1, rc);
    EXPECT_TRUE(sim_log::logged("qendiag_timer_def", "timer_creat fail at mrdiag_timer_def.\n"));
    // Half a second beyond the time the timer would have fired.
    usleep(1500000);
    EXPECT_EQ(0, gTimerCalls.load());
  }
}

// The order is action file, recovery command, reboot. A failed write must keep the recovery step
// from running, and a failure of either must keep the phone from rebooting.
TEST(DiagWorkers, CarrierSwitchStopsAtTheFirstFailingStep) {
  const struct {
    bool writeOk;
    bool recoveryOk;
    std::vector<std::string> steps;
    std::string commands;
  } cases[] = {
      {true, true, {"write CMCC", "recovery CMCC"}, "reboot recovery\n"},
      {true, false, {"write CMCC", "recovery CMCC"}, ""},
      {false, true, {"write CMCC"}, ""},
  };
  for (const auto& c : cases) {
    station::steps.clear();
    station::writeOk = c.writeOk;
    station::recoveryOk = c.recoveryOk;
    // The switch runs on this very thread, so a hold would block the test for good. For the same
    // reason the station state is used here without its lock.
    station::holdWrite = false;
    sim_root::clearCommandLog();
    snprintf(cmd_data, sizeof(cmd_data), "CMCC");
    switch_factory_fun(nullptr);
    EXPECT_EQ(c.steps, station::steps);
    EXPECT_EQ(c.commands, sim_root::commandLog());
  }
  station::writeOk = false;
  // The result is 0 here although the first step failed, the same as for the full run below, so it
  // does not tell the two apart.
  EXPECT_EQ(0, switch_factory_command());
  station::writeOk = true;
  station::recoveryOk = true;
  EXPECT_EQ(0, switch_factory_command());  // the result of system()
}

using diag_test::switchRequest;

TEST(DiagWorkers, SecondSwitchRequestWaitsForTheRunningSwitch) {
  ataFactoryComm::instantiate();
  sim_root::clearCommandLog();
  {
    std::lock_guard<std::mutex> guard(station::lock);
    station::steps.clear();
    station::writeOk = true;
    station::recoveryOk = true;
    station::holdWrite = true;
  }
  // The first switch starts and is held after its action file write.
  sim_diag::Result first = sim_diag::request(switchRequest("india"));
  ASSERT_EQ(sim_diag::Outcome::kReply, first.outcome);
  // The reply came while the switch is still held, so the station is answered without waiting for
  // the switch to end.
  ASSERT_TRUE(station::waitForSteps(1));

  std::atomic<bool> secondAnswered{false};
  sim_diag::Result second;
  // Sent from its own thread because the request blocks until the first switch is done, and this
  // thread has to end the hold.
  std::thread station2([&] {
    second = sim_diag::request(switchRequest("egypt"), 10000);
    secondAnswered = true;
  });
  // The second request cannot change the word while the switch uses it.
  usleep(300000);
  EXPECT_FALSE(secondAnswered.load());
  {
    std::lock_guard<std::mutex> guard(station::lock);
    station::holdWrite = false;
  }
  station::changed.notify_all();
  // Joining comes before the second reply is read, since the other thread writes it.
  station2.join();
  ASSERT_EQ(sim_diag::Outcome::kReply, second.outcome);
  ASSERT_TRUE(station::waitForSteps(4));
  {
    std::lock_guard<std::mutex> guard(station::lock);
    // Each switch must use one word throughout. Had the second request replaced the word midway,
    // "write india" would be followed by "recovery egypt".
    EXPECT_EQ((std::vector<std::string>{"write india", "recovery india", "write egypt",
                                        "recovery egypt"}),
              station::steps);
  }
  // The reboot comes after the recovery step, so the four steps can be in before the last command
  // is logged. This allows about two seconds for it.
  for (int i = 0; i < 100 && sim_root::commandLog() != "reboot recovery\nreboot recovery\n"; ++i) {
    usleep(20000);
  }
  EXPECT_EQ("reboot recovery\nreboot recovery\n", sim_root::commandLog());
}

}  // namespace
