// "check_attestation_key": the key check service is started on demand and
// its readiness property polled.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "control/property_control.h"
#include "query_fixture.h"

using namespace query_test;
using Clock = std::chrono::steady_clock;

namespace {

// The tests play the service's part by setting this property themselves, before the query or
// during it.
constexpr const char* kReady = "persist.vendor.keymaster.ready";

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(QueryTest, AttestationKeyReadyAtOnceStartsNothing) {
  sim_props::set(kReady, "TRUE");
  // Cleared so that a start request left by an earlier test is not taken for one made here.
  sim_props::clear("ctl.start");
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(ask("check_attestation_key").serial, "TRUE");
  // Shorter than a single polling wait, which is about 0.3 seconds, so the query cannot have
  // waited even once.
  EXPECT_LT(secondsSince(start), 0.2);
  EXPECT_EQ(sim_props::get("ctl.start"), "");
}

TEST_F(QueryTest, AttestationKeyAnswersServiceNotRunWhenTheStartIsRefused) {
  sim_props::set(kReady, "FALSE");
  // Must come after the readiness property is set, or that call would use up the failure meant for
  // the service start.
  sim_props::failNextSet();
  const Clock::time_point start = Clock::now();
  const Reply r = ask("check_attestation_key");
  EXPECT_EQ(r.serial, "ServiceNotRun");
  EXPECT_EQ(r.result, 0);
  EXPECT_LT(secondsSince(start), 0.2);
}

TEST_F(QueryTest, AttestationKeyWaitsForALateReadiness) {
  sim_props::clear(kReady);
  std::thread service([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    sim_props::set(kReady, "TRUE");
  });
  const Clock::time_point start = Clock::now();
  const Reply r = ask("check_attestation_key");
  const double waited = secondsSince(start);
  // Joined before the checks, since destroying a thread that is still joinable ends the program.
  service.join();
  EXPECT_EQ(r.serial, "TRUE");
  EXPECT_EQ(sim_props::get("ctl.start"), "check_keymaster_factory");
  // The thread starts its 700 ms before the clock is read, so the lower bound leaves some room.
  EXPECT_GE(waited, 0.6);
  EXPECT_LT(waited, 1.5);  // stops polling once ready
}

TEST_F(QueryTest, AttestationKeyGivesUpAfterTenWaitsWithTheLastValue) {
  const struct {
    const char* value;  // nullptr: never set
    const char* reply;
  } cases[] = {{"FALSE", "FALSE"}, {nullptr, "NA"}};
  for (const auto& c : cases) {
    c.value ? sim_props::set(kReady, c.value) : sim_props::clear(kReady);
    const Clock::time_point start = Clock::now();
    const Reply r = ask("check_attestation_key");
    const double waited = secondsSince(start);
    EXPECT_EQ(r.serial, c.reply);
    EXPECT_EQ(r.result, 0);
    // Ten waits of about 0.3 seconds make 3 seconds; the bounds allow for timer error and a slow
    // machine.
    EXPECT_GE(waited, 2.9);
    EXPECT_LT(waited, 4.0);
  }
}

}  // namespace
