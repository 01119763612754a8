// The libutils and HIDL stand-ins that every service client relies on:
// reference counts, the thread wrapper, the registry and its controls.
#include <gtest/gtest.h>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlSupport.h>
#include <utils/RefBase.h>
#include <utils/Thread.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "control/hidl_control.h"

namespace test_thing {
namespace V1_0 {

using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

// Each row holds a number, return type, name, parameter list and argument list. The two lists sit
// in parentheses so that their commas don't split the row into more macro arguments. Declaration
// and definition both expand this one list, so they can't drift apart.
#define ITHING_METHODS(M)                                                  \
  M(0, Return<void>, read, (int32_t id, read_cb _hidl_cb), (id, _hidl_cb)) \
  M(1, Return<bool>, write, (int32_t id, const hidl_vec<uint8_t>& d), (id, d))

struct IThing : public ::android::hidl::base::V1_0::IBase {
  using read_cb = std::function<void(const hidl_vec<uint8_t>& data)>;
  // The rows name read_cb unqualified, so the alias has to be declared before this expansion.
  HIDL_INTERFACE(IThing, "test.thing@1.0::IThing", ITHING_METHODS)
};
HIDL_INTERFACE_IMPL(IThing, ITHING_METHODS)

}  // namespace V1_0
}  // namespace test_thing

namespace {

using ::android::OK;
using ::android::sp;
using ::android::wp;
using ::android::hardware::hidl_death_recipient;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hidl::base::V1_0::IBase;
using test_thing::V1_0::IThing;

// Answers read() with one byte, the low byte of id, and runs the callback before returning. The
// reads counter tells a test whether a call got as far as the implementation.
struct Thing : public IThing {
  std::atomic<int> reads{0};
  Return<void> read(int32_t id, read_cb cb) override {
    ++reads;
    cb(hidl_vec<uint8_t>{static_cast<uint8_t>(id)});
    return Void();
  }
  Return<bool> write(int32_t, const hidl_vec<uint8_t>&) override { return true; }
};

struct Recipient : public hidl_death_recipient {
  std::atomic<int> deaths{0};
  std::atomic<uint64_t> cookie{0};
  std::thread::id thread;
  // Weak, so a recorded death doesn't keep the service object alive.
  wp<IBase> who;
  void serviceDied(uint64_t c, const wp<IBase>& w) override {
    cookie = c;
    who = w;
    thread = std::this_thread::get_id();
    // Raised last: a test that sees the new count on another thread also sees the plain fields
    // thread and who already written.
    ++deaths;
  }
};

// The counters are static because they are read after the object is gone. They outlive a test too,
// so a test has to reset them first.
struct Counted : public ::android::RefBase {
  static std::atomic<int> firstRefs, lastRefs, destroyed;
  void onFirstRef() override { ++firstRefs; }
  void onLastStrongRef(const void*) override { ++lastRefs; }
  ~Counted() override { ++destroyed; }
};
std::atomic<int> Counted::firstRefs{0}, Counted::lastRefs{0}, Counted::destroyed{0};

TEST(RefBaseTest, WeakPromotesOnlyWhileAStrongReferenceLives) {
  Counted::firstRefs = Counted::lastRefs = Counted::destroyed = 0;
  sp<Counted> strong = new Counted;
  sp<Counted> second = strong;
  wp<Counted> weak = strong;
  EXPECT_EQ(Counted::firstRefs, 1);
  EXPECT_EQ(strong->getStrongCount(), 2);
  {
    // The promoted reference ends with this block. If it lived on, the two clear() calls below
    // would not drop the last strong reference.
    sp<Counted> promoted = weak.promote();
    EXPECT_EQ(promoted.get(), strong.get());
  }
  strong.clear();
  second.clear();
  EXPECT_EQ(Counted::lastRefs, 1);
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(weak.promote(), nullptr);
}

// A thread whose number of turns and readyToRun() result are set by the test.
struct Looper : public ::android::Thread {
  std::atomic<int> turns{0};
  int stopAfter;
  ::android::status_t ready;
  static std::atomic<int> destroyed;
  Looper(int stop, ::android::status_t r) : Thread(false), stopAfter(stop), ready(r) {}
  ~Looper() override { ++destroyed; }
  ::android::status_t readyToRun() override { return ready; }
  bool threadLoop() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Counts before comparing, so stopAfter is the exact number of turns: with 5, turns 1 to 4
    // return true and the fifth returns false.
    return ++turns < stopAfter;
  }
};
std::atomic<int> Looper::destroyed{0};

TEST(ThreadTest, LoopsUntilThreadLoopReturnsFalse) {
  sp<Looper> t = new Looper(5, OK);
  ASSERT_EQ(t->run("looper"), OK);
  EXPECT_EQ(t->join(), OK);
  EXPECT_EQ(t->turns, 5);
  EXPECT_FALSE(t->isRunning());
}

TEST(ThreadTest, FailedReadyToRunNeverLoops) {
  sp<Looper> t = new Looper(5, ::android::NO_INIT);
  // run() still succeeds because readyToRun() executes on the new thread; its error only comes out
  // through join().
  ASSERT_EQ(t->run("looper"), OK);
  EXPECT_EQ(t->join(), ::android::NO_INIT);
  EXPECT_EQ(t->turns, 0);
}

TEST(ThreadTest, RunningThreadKeepsItselfAlive) {
  Looper::destroyed = 0;
  wp<Looper> weak;
  {
    // A million turns of at least 1 ms each last over a quarter of an hour, so the thread is still
    // looping when the block drops the test's only strong reference.
    sp<Looper> t = new Looper(1000000, OK);
    weak = t;
    ASSERT_EQ(t->run("looper"), OK);
    EXPECT_EQ(t->run("again"), ::android::INVALID_OPERATION);
  }
  sp<Looper> again = weak.promote();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Looper::destroyed, 0);
  again->requestExitAndWait();
  again.clear();
  // The thread may still hold its own last reference for a moment after the wait returns, so
  // destruction is polled for, up to 200 times 5 ms, about one second.
  for (int i = 0; i < 200 && Looper::destroyed == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Looper::destroyed, 1);
}

struct AllZero {
  hidl_string s;
  hidl_vec<uint8_t> v;
};

TEST(HidlStringTest, KeepsEveryByte) {
  // The explicit length keeps the bytes after the embedded zero; without it the string would end
  // at "ab".
  std::string bytes("ab\0cd", 5);
  hidl_string s(bytes);
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(static_cast<std::string>(s), bytes);
}

TEST(HidlVecTest, CopiesOwnTheirElementsAndExternalVectorsDoNot) {
  uint8_t bytes[3] = {1, 2, 3};
  hidl_vec<uint8_t> external;
  external.setToExternal(bytes, 3);
  bytes[0] = 9;
  EXPECT_EQ(external[0], 9);  // refers to the caller's bytes

  // Copied after bytes[0] became 9 and before bytes[1] becomes 8, so the copy holds 9, 2, 3.
  // Growing it to five then appends two zeros.
  hidl_vec<uint8_t> copy = external;
  bytes[1] = 8;
  EXPECT_EQ(copy[1], 2);
  copy.resize(5);
  EXPECT_EQ(std::vector<uint8_t>(copy), (std::vector<uint8_t>{9, 2, 3, 0, 0}));

  hidl_vec<uint8_t> moved = std::move(copy);
  EXPECT_EQ(moved.size(), 5u);
  EXPECT_EQ(copy.size(), 0u);

  AllZero zero;
  // Overwrites constructed objects, so both types must treat all-zero bytes as a valid empty
  // value, with c_str() giving "" rather than null. Their destructors also run on this state.
  memset(static_cast<void*>(&zero), 0, sizeof(zero));
  EXPECT_EQ(zero.s.size(), 0u);
  EXPECT_STREQ(zero.s.c_str(), "");
  EXPECT_EQ(zero.v.size(), 0u);
}

TEST(HidlRegistryTest, LookupsAreCountedAndFindTheRegisteredService) {
  // A miss counts as a lookup too: this one and the hit below make the 2 expected for "default".
  // The counts are absolute, so they need a registry without earlier lookups.
  EXPECT_EQ(IThing::tryGetService("default"), nullptr);
  sp<Thing> thing = new Thing;
  ASSERT_EQ(thing->registerAsService("default"), OK);
  sp<IThing> proxy = IThing::tryGetService("default", false);
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->isRemote());
  EXPECT_EQ(IThing::tryGetService("other"), nullptr);
  EXPECT_EQ(sim_hidl::lookupCount(IThing::descriptor, "default"), 2);
  EXPECT_EQ(sim_hidl::lookupCount(IThing::descriptor, "other"), 1);

  int got = -1;
  auto ret = proxy->read(7, [&](const hidl_vec<uint8_t>& d) { got = d[0]; });
  EXPECT_TRUE(ret.isOk());
  EXPECT_EQ(got, 7);

  // Removes only the name, unlike killService(), which also makes existing proxies fail.
  sim_hidl::unregisterService(IThing::descriptor);
  EXPECT_EQ(IThing::tryGetService(), nullptr);
  EXPECT_TRUE(proxy->write(1, {}).isOk());  // a handed-out proxy keeps working
}

TEST(HidlRegistryTest, ServiceAppearsAtTheNthLookup) {
  sp<Thing> thing = new Thing;
  sim_hidl::registerAtLookup(thing, IThing::descriptor, "default", 3);
  EXPECT_EQ(IThing::tryGetService(), nullptr);
  // getService() counts as a lookup like tryGetService(), so this is the second and still finds
  // nothing. The third succeeds, and the service stays registered for the fourth.
  EXPECT_EQ(IThing::getService(), nullptr);
  EXPECT_NE(IThing::tryGetService(), nullptr);
  EXPECT_NE(IThing::tryGetService(), nullptr);
}

TEST(HidlRegistryTest, DeathTellsRecipientsOnARuntimeThreadAndFailsLaterCalls) {
  sp<Thing> thing = new Thing;
  thing->registerAsService();
  sp<IThing> proxy = IThing::tryGetService();
  sp<Recipient> recipient = new Recipient;
  ASSERT_TRUE(proxy->linkToDeath(recipient, 42).isOk());
  EXPECT_EQ(sim_hidl::linkCount(thing), 1u);

  // The checks follow without waiting, so the notice must be fully delivered when this returns,
  // even though it runs on another thread.
  sim_hidl::killService(IThing::descriptor);
  EXPECT_EQ(recipient->deaths, 1);
  EXPECT_EQ(recipient->cookie, 42u);
  EXPECT_NE(recipient->thread, std::this_thread::get_id());
  EXPECT_EQ(recipient->who.promote().get(), static_cast<IBase*>(proxy.get()));
  EXPECT_EQ(IThing::tryGetService(), nullptr);

  bool called = false;
  // The failure has to arise before the implementation is reached: neither the callback runs nor
  // does thing->reads move.
  auto ret = proxy->read(1, [&](const hidl_vec<uint8_t>&) { called = true; });
  EXPECT_FALSE(ret.isOk());
  EXPECT_TRUE(ret.isDeadObject());
  EXPECT_FALSE(called);
  EXPECT_EQ(thing->reads, 0);
  EXPECT_FALSE(proxy->ping().isOk());
  // Unlike ping(), this call must itself succeed and carry false, since converting a failed Return
  // to bool aborts.
  EXPECT_FALSE(proxy->linkToDeath(recipient, 0));

  // The same object registered again is a fresh service.
  thing->registerAsService();
  sp<IThing> fresh = IThing::tryGetService();
  EXPECT_TRUE(fresh->ping().isOk());
  EXPECT_FALSE(proxy->ping().isOk());
}

TEST(HidlRegistryTest, DroppedRecipientIsNotTold) {
  sp<Thing> thing = new Thing;
  wp<Recipient> weak;
  {
    sp<Recipient> recipient = new Recipient;
    weak = recipient;
    // The link must not own the recipient: the block's end frees it, and the promote() below would
    // succeed if a strong reference were kept.
    thing->linkToDeath(recipient, 0);
  }
  sim_hidl::kill(thing);  // must not touch the freed recipient
  EXPECT_EQ(weak.promote(), nullptr);
}

TEST(HidlRegistryTest, UnlinkedRecipientIsNotTold) {
  sp<Thing> thing = new Thing;
  sp<IThing> proxy = sim_hidl::remote<IThing>(thing);
  sp<Recipient> recipient = new Recipient;
  proxy->linkToDeath(recipient, 0);
  EXPECT_TRUE(proxy->unlinkToDeath(recipient));
  // Killing through the proxy reaches the object behind it, as the isAlive(thing) check shows.
  sim_hidl::kill(proxy);
  EXPECT_EQ(recipient->deaths, 0);
  EXPECT_FALSE(sim_hidl::isAlive(thing));
}

TEST(HidlRegistryTest, ScheduledFailureFailsExactlyTheNextCalls) {
  sp<Thing> thing = new Thing;
  sp<IThing> proxy = sim_hidl::remote<IThing>(thing);
  sim_hidl::failNextCalls(thing, 2);
  for (int i = 0; i < 2; ++i) {
    auto ret = proxy->read(1, [](const hidl_vec<uint8_t>&) {});
    // Each failed result has to be examined before it is destroyed, or it would abort the process.
    // These failures are not dead-object errors, and the third call goes through.
    EXPECT_FALSE(ret.isOk());
    EXPECT_FALSE(ret.isDeadObject());
  }
  EXPECT_EQ(thing->reads, 0);
  EXPECT_TRUE(proxy->read(1, [](const hidl_vec<uint8_t>&) {}).isOk());
  EXPECT_EQ(thing->reads, 1);
}

TEST(HidlReturnDeathTest, UncheckedFailureAborts) {
  sp<Thing> thing = new Thing;
  sp<IThing> proxy = sim_hidl::remote<IThing>(thing);
  sim_hidl::kill(thing);
  // EXPECT_DEATH runs the statement in a child process, so the abort doesn't end the test program.
  // Here the Return is dropped unexamined; the next line converts it to bool instead. The empty
  // pattern accepts any error output.
  EXPECT_DEATH({ proxy->write(1, {}); }, "");
  EXPECT_DEATH({ bool b = proxy->write(1, {}); (void)b; }, "");
}

}  // namespace
