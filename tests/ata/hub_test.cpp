// The hub's lifecycle: starting and stopping the serial reader, and
// destruction while the reader runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ata/ataFactoryComm.h"
#include "ata/ata_acm.h"
#include "sec/sec_api.h"
#include "control/property_control.h"
#include "control/log_capture.h"
#include "support/sim_root.h"


namespace {

// The property has the sense of "disabled": starting the reader stores "false" and stopping it
// stores "true".
const char kAcmProperty[] = "persist.vendor.factory.disable.acm";
const char kConfig[] = "/vendor/etc/velqari/factoryInterfaceConfig.json";

// Matches the end of an entry, so a prefix before the text does not matter. The size test has to
// come first, since the unsigned subtraction would wrap for a shorter entry.
bool loggedAtLevel5(const std::string& text) {
  for (const auto& e : sim_log::entries()) {
    if (e.prio == 6 && e.text.size() >= text.size() &&
        e.text.compare(e.text.size() - text.size(), text.size(), text) == 0) {
      return true;
    }
  }
  return false;
}

// A port that never opens, so the reader gives up by itself.
void useMissingPort() {
  sim_root::writeNode(kConfig, "{\"system\": {\"acm_dev\": \"/dev/no_such_port\"}}\n");
}

// The extra reference in first keeps the reader alive after the hub lets go of it, so it can still
// be asked whether it runs.
TEST(HubReader, EnablingTwiceKeepsOneReader) {
  useMissingPort();
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  sim_log::clear();
  EXPECT_TRUE(hub->disableAcm(false));
  android::sp<ata_acm> first = hub->acm;
  ASSERT_NE(nullptr, first.get());
  EXPECT_TRUE(hub->disableAcm(false));
  EXPECT_EQ(first.get(), hub->acm.get());
  EXPECT_EQ(1, sim_log::countLogged("", "acm enable ok."));
  EXPECT_TRUE(sim_log::logged("", "acm already enable."));
  EXPECT_EQ("false", sim_props::get(kAcmProperty));

  EXPECT_TRUE(hub->disableAcm(true));
  EXPECT_TRUE(sim_log::logged("", "disableAcm ok"));
  EXPECT_EQ(nullptr, hub->acm.get());
  // The stop waited for the thread.
  EXPECT_FALSE(first->isRunning());
  EXPECT_EQ("true", sim_props::get(kAcmProperty));
}

TEST(HubReader, DisablingWithoutReaderStillRecordsTheChoice) {
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  // Starting from "false" proves that the write happens even though there is no reader to stop.
  sim_props::set(kAcmProperty, "false");
  sim_log::clear();
  EXPECT_TRUE(hub->disableAcm(true));
  EXPECT_TRUE(loggedAtLevel5("acm already disable."));
  EXPECT_EQ("true", sim_props::get(kAcmProperty));
}

// The return value speaks only for the property write: starting and stopping take effect even when
// it is false. failNextSet covers a single write, so it is armed again before the second call.
TEST(HubReader, ResultReportsThePropertyWrite) {
  useMissingPort();
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  sim_props::failNextSet();
  EXPECT_FALSE(hub->disableAcm(false));
  // The reader was started all the same.
  EXPECT_NE(nullptr, hub->acm.get());
  sim_props::failNextSet();
  EXPECT_FALSE(hub->disableAcm(true));
  EXPECT_EQ(nullptr, hub->acm.get());
}

TEST(HubReader, ReaderThatEndedByItselfIsStartedAgain) {
  useMissingPort();
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  ASSERT_TRUE(hub->disableAcm(false));
  // Holding the ended reader keeps its address in use, so the comparison with the new one below
  // cannot match by chance.
  android::sp<ata_acm> first = hub->acm;
  // Eleven failed opens, about 0.6 seconds each, end the reader.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Eleven tries of 0.6 seconds take about 7 seconds; the limit of 30 leaves room for a slow
  // machine, and the assertion after the loop tells an ended reader from an expired wait.
  while (first->isRunning() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(first->isRunning());
  sim_log::clear();
  EXPECT_TRUE(hub->disableAcm(false));
  EXPECT_TRUE(sim_log::logged("", "acm enable ok."));
  EXPECT_FALSE(sim_log::logged("", "acm already enable."));
  ASSERT_NE(nullptr, hub->acm.get());
  EXPECT_NE(first.get(), hub->acm.get());
  EXPECT_TRUE(hub->acm->isRunning());
  // Stops the second reader so that its thread does not run on into later tests.
  EXPECT_TRUE(hub->disableAcm(true));
}

TEST(HubLifecycle, DestructionStopsTheReaderFirst) {
  useMissingPort();
  // Built with new rather than taken from instantiate, because this test deletes the hub itself.
  auto* hub = new ataFactoryComm();
  ASSERT_TRUE(hub->disableAcm(false));
  android::sp<ata_acm> reader = hub->acm;
  sim_log::clear();
  delete hub;
  EXPECT_TRUE(sim_log::logged("", "~ataFactoryComm"));
  // The destructor has to wait for the thread, which could otherwise still use the hub after it is
  // gone.
  EXPECT_FALSE(reader->isRunning());
}

TEST(HubLifecycle, DestructionWithoutReader) {
  auto* hub = new ataFactoryComm();
  EXPECT_EQ(2u, hub->bottomCmds.size());
  delete hub;
  EXPECT_TRUE(sim_log::logged("", "~ataFactoryComm"));
}

}  // namespace

namespace {

// Called once through the class and once through the hub, getSec must give the same object.
TEST(HubSec, OneSecObjectPerProcess) {
  ataFactoryComm* hub = ataFactoryComm::instantiate();
  sec_api* first = ataFactoryComm::getSec();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, hub->getSec());
}

}  // namespace
