/*
 * Runs the shared qcomNv client against a fake HIDL service held in a simulated service registry.
 * A test installs a fake and seeds its items, then calls read or write and checks three records:
 * the fake's items, the registry's lookup and link counts, and the captured log. The client keeps
 * its service handle between calls, so much of what is checked is when that handle is fetched,
 * dropped or reused. Lookup counts keep growing from test to test, so they are compared with a
 * value taken earlier in the same test.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <thread>
#include <vector>

#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "diag/qcom_nv.h"
#include "support/fakes/fake_qcrinvopt.h"

namespace {

using fake::kQcriNvOptDescriptor;
using fake::kQcriNvOptInstance;

// SetUp does not reset this count, so callers take a snapshot first and check only the difference.
int lookups() { return sim_hidl::lookupCount(kQcriNvOptDescriptor, kQcriNvOptInstance); }

class QcomNvTest : public testing::Test {
 protected:
  // Without this, lines from an earlier test could satisfy a positive log check or spoil an exact
  // count.
  void SetUp() override { sim_log::clear(); }
};

TEST_F(QcomNvTest, FirstCallLooksUpAndLinksOnceLaterCallsReuseTheHandle) {
  auto service = fake::installQcriNvOpt();
  service->setItem(2497, {'A', 'B', 'C'});
  const int before = lookups();

  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  ASSERT_EQ(qcomNv.qcom_nv_read(2497, buf), 3);
  EXPECT_EQ(std::vector<unsigned char>(buf, buf + 3), (std::vector<unsigned char>{'A', 'B', 'C'}));
  EXPECT_EQ(lookups(), before + 1);
  EXPECT_EQ(sim_hidl::linkCount(service), 1u);
  EXPECT_TRUE(sim_log::containsPart("qcrinvopt0 is OK."));

  // The first read already logged the OK line; clearing it lets the EXPECT_FALSE below show that
  // the reused handle logs nothing new.
  sim_log::clear();
  unsigned char data[2] = {7, 8};
  EXPECT_TRUE(qcomNv.qcom_nv_write(453, data, 2));
  EXPECT_EQ(qcomNv.qcom_nv_read(453, buf), 2);
  EXPECT_EQ(lookups(), before + 1);
  EXPECT_EQ(sim_hidl::linkCount(service), 1u);
  EXPECT_FALSE(sim_log::containsPart("qcrinvopt0 is OK."));
  EXPECT_EQ(service->item(453), (std::vector<uint8_t>{7, 8}));
}

TEST_F(QcomNvTest, DeathEmptiesTheHandleAndTheNextCallLooksUpAndLinksAgain) {
  auto first = fake::installQcriNvOpt();
  first->setItem(1, {1});
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  ASSERT_EQ(qcomNv.qcom_nv_read(1, buf), 1);
  // Taken after the first read, so the difference below holds only the lookup that follows the
  // death.
  const int before = lookups();

  // The next line checks the log at once, so the death notice must have been handled by the time
  // kill returns.
  sim_hidl::kill(first);
  EXPECT_TRUE(sim_log::containsPart("qcrinvopt0 hal died, set mQcriNvOpt to null"));

  auto second = fake::installQcriNvOpt();
  second->setItem(1, {9, 9});
  // A length of 2 can only come from the second service, since the first one's item 1 holds a
  // single byte.
  ASSERT_EQ(qcomNv.qcom_nv_read(1, buf), 2);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(lookups(), before + 1);
  EXPECT_EQ(sim_hidl::linkCount(second), 1u);
}

TEST_F(QcomNvTest, ReadsAreBoundedToTheItemSize) {
  auto service = fake::installQcriNvOpt();
  std::vector<uint8_t> big(200);
  // Byte i holds i + 1, so the last byte that fits, index 130, holds 131, which is also
  // QCOM_NV_ITEM_MAX.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i + 1);
  service->setItem(10, big);
  service->setItem(11, {});

  // Guard bytes after the 131 the caller provides must stay untouched.
  unsigned char buf[QCOM_NV_ITEM_MAX + 16];
  // An overrun would store 132 to 147 in the 16 guard bytes, none of which equals 0xEE (238), so
  // each stray byte would show.
  memset(buf, 0xEE, sizeof(buf));
  EXPECT_EQ(qcomNv.qcom_nv_read(10, buf), QCOM_NV_ITEM_MAX);
  EXPECT_EQ(buf[QCOM_NV_ITEM_MAX - 1], QCOM_NV_ITEM_MAX);
  for (size_t i = QCOM_NV_ITEM_MAX; i < sizeof(buf); ++i) ASSERT_EQ(buf[i], 0xEE) << i;

  // A stored but empty item and an item that does not exist both return 0, so callers cannot tell
  // them apart by the result.
  EXPECT_EQ(qcomNv.qcom_nv_read(11, buf), 0);
  EXPECT_EQ(qcomNv.qcom_nv_read(12, buf), 0);  // never written
}

TEST_F(QcomNvTest, WriteSendsExactlyTheBytesGivenAndReportsTheAnswer) {
  auto service = fake::installQcriNvOpt();
  unsigned char data[5] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(qcomNv.qcom_nv_write(20, data, 5));
  // Length 0 is a valid write: it reaches the service with an empty vector and succeeds, unlike
  // the negative length below.
  EXPECT_TRUE(qcomNv.qcom_nv_write(21, data, 0));
  ASSERT_EQ(service->writes().size(), 2u);
  EXPECT_EQ(service->writes()[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(service->writes()[1].data.empty());

  // The fake records a write even when it refuses it, so two accepted writes and one refused make
  // the count of 3 below.
  service->refuseWrites(true);
  EXPECT_FALSE(qcomNv.qcom_nv_write(20, data, 5));
  EXPECT_FALSE(qcomNv.qcom_nv_write(20, data, -1));
  EXPECT_EQ(service->writes().size(), 3u);  // the negative length never reached it
}

TEST_F(QcomNvTest, TransportFailureCountsAsNothingReadAndAFailedWrite) {
  auto service = fake::installQcriNvOpt();
  service->setItem(5, {1, 2, 3});
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  ASSERT_EQ(qcomNv.qcom_nv_read(5, buf), 3);

  // One failure is meant for the read and one for the write. If the read retried, it would use up
  // both and the write would succeed.
  sim_hidl::failNextCalls(service, 2);
  EXPECT_EQ(qcomNv.qcom_nv_read(5, buf), 0);
  EXPECT_FALSE(qcomNv.qcom_nv_write(5, buf, 3));
  EXPECT_EQ(service->item(5), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(QcomNvTest, ServiceAppearingLateIsFoundByTheRetries) {
  android::sp<fake::FakeQcriNvOpt> service = new fake::FakeQcriNvOpt();
  service->setItem(3, {42});
  // Three lookups find nothing and the fourth finds the service, all inside the single read below.
  sim_hidl::registerAtLookup(service, kQcriNvOptDescriptor, kQcriNvOptInstance, 4);
  const int before = lookups();

  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  EXPECT_EQ(qcomNv.qcom_nv_read(3, buf), 1);
  EXPECT_EQ(buf[0], 42);
  EXPECT_EQ(lookups(), before + 4);
  EXPECT_EQ(sim_hidl::linkCount(service), 1u);
}

TEST_F(QcomNvTest, ModemInfoIsEmpty) { EXPECT_EQ(qcomNv.getModemInfo(), ""); }

// Slow: the whole lookup budget, 50 tries about 100 ms apart.
TEST_F(QcomNvTest, MissingServiceGivesUpAfterFiftyLookups) {
  const int before = lookups();
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(qcomNv.qcom_nv_read(1, buf), 0);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(lookups(), before + 50);
  // Fifty tries have at least 49 pauses of 100 ms between them, which gives 4900 ms. The upper
  // bound is loose so that a slow machine still passes.
  EXPECT_GE(elapsed, std::chrono::milliseconds(4900));
  EXPECT_LT(elapsed, std::chrono::seconds(20));
  // Under the operations' names, not their helpers'.
  EXPECT_EQ(sim_log::countLogged("getQcriNvOptService", "waitting qcrinvopt0 service ...."), 50);
  EXPECT_TRUE(sim_log::logged("qcom_nv_read", "mQcriNvOpt is null."));
}

TEST_F(QcomNvTest, RefusedDeathLinkServesTheCallButTheHandleIsNotKept) {
  auto service = fake::installQcriNvOpt();
  service->setItem(7, {5, 6});
  sim_hidl::refuseNextLinks(service);  // as if it died between the lookup and the link
  const int before = lookups();

  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  EXPECT_EQ(qcomNv.qcom_nv_read(7, buf), 2);
  EXPECT_EQ(buf[1], 6);
  EXPECT_EQ(lookups(), before + 1);
  // A refused link is not counted, though the read above was still answered through the unlinked
  // handle.
  EXPECT_EQ(sim_hidl::linkCount(service), 0u);

  // Not watched, so not kept: the next call looks it up and links it.
  unsigned char data[1] = {9};
  EXPECT_TRUE(qcomNv.qcom_nv_write(7, data, 1));
  EXPECT_EQ(lookups(), before + 2);
  EXPECT_EQ(sim_hidl::linkCount(service), 1u);
  // The write stored one byte over the two-byte item, hence length 1. The lookup count stays at
  // before + 2 because the handle linked by the write is kept.
  EXPECT_EQ(qcomNv.qcom_nv_read(7, buf), 1);
  EXPECT_EQ(lookups(), before + 2);
}

// Slow: one whole lookup budget. Callers that come while a lookup runs take
// its result, so none waits for more than one lookup and the service is
// asked for only once per try.
TEST_F(QcomNvTest, CallersDuringALookupShareIt) {
  constexpr int kCallers = 4;
  const int before = lookups();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::chrono::steady_clock::duration> took(kCallers);
  // Starts at -1 so that a thread that never stored its result is not mistaken for the expected 0.
  std::vector<int> counts(kCallers, -1);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    // The index is captured by value because the loop variable moves on while the thread runs.
    // Each thread writes only its own slot of vectors sized beforehand, so no lock is needed.
    callers.emplace_back([&, i] {
      unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
      counts[i] = qcomNv.qcom_nv_read(1, buf);
      took[i] = std::chrono::steady_clock::now() - start;
    });
  }
  for (std::thread& t : callers) t.join();

  // Four separate lookups would add 200 here.
  EXPECT_EQ(lookups(), before + 50);
  for (int i = 0; i < kCallers; ++i) {
    EXPECT_EQ(counts[i], 0) << i;
    // One lookup is about 5 s; a second one would end past 9.8 s.
    EXPECT_LT(took[i], std::chrono::milliseconds(8000)) << i;
  }
  EXPECT_EQ(sim_log::countLogged("qcom_nv_read", "mQcriNvOpt is null."), kCallers);
}

}  // namespace
