// The client registry: one callback per package, replaced by a new
// registration, removed by deregistration or by the death of the client it
// holds, and safe under registrations, deaths and forwards at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_client.h"
#include "control/log_capture.h"
#include "support/fakes/fake_app_client.h"

using android::sp;
using fakes::FakeAppClient;
using IAtaMsgEvent = FakeAppClient::IAtaMsgEvent;
using fakes::remoteOf;

namespace {

// Drives the client registry with registrations, deregistrations and simulated deaths, then checks
// ata_client_map, system_state and what a forwarded message brings back. passing() builds a client
// whose answer has result 0, and forward() sends one message through the hub, so it returns true
// when such a client was reached. The map and the hub are shared state; the fixture does not clear
// the map, and the size checks need it empty when a test begins.
const std::string kPkg = "com.factory.velqari";
const std::string kOther = "com.factory.other";

// Forwards one runcase message for pkg and says whether a client answered.
bool forward(const std::string& pkg) {
  ata_msg_t m;
  m.sub = "runcase";
  m.msg = "KEY_TEST";
  // An empty package makes the hub choose its default one, which is why forward("") reaches the
  // client under kPkg.
  m.pkg = pkg;
  ataFactoryComm::instantiate()->ata_callback(&m);
  // The hub sets result to 1 when the package has no client, so a 0 here comes from a client's
  // answer.
  return m.result == 0;
}

sp<FakeAppClient> passing() {
  sp<FakeAppClient> c = new FakeAppClient(FakeAppClient::kAnswer);
  c->answer.result = 0;
  return c;
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { ataFactoryComm::instantiate(); }
};

TEST_F(Registry, StartsEmpty) {
  EXPECT_TRUE(ata_client_map.empty());
  EXPECT_FALSE(ataFactoryComm::system_state());
}

TEST_F(Registry, RegisteringAgainReplacesTheCallback) {
  sp<FakeAppClient> first = passing();
  sp<FakeAppClient> second = passing();
  sim_log::clear();
  ataFactoryComm::registerClient(kPkg, remoteOf(first));
  ataFactoryComm::registerClient(kPkg, remoteOf(second));
  EXPECT_TRUE(sim_log::logged("", "ataFactoryComm::registerClient pkg:com.factory.velqari register client ok."));
  EXPECT_EQ(1u, ata_client_map.size());
  EXPECT_TRUE(forward(""));
  EXPECT_EQ(0, first->calls);
  EXPECT_EQ(1, second->calls);
}

TEST_F(Registry, NullCallbackIsRefused) {
  sim_log::clear();
  ataFactoryComm::registerClient(kPkg, nullptr);
  EXPECT_TRUE(ata_client_map.empty());
  EXPECT_FALSE(ataFactoryComm::system_state());
  bool errorLine = false;
  for (const auto& e : sim_log::entries()) {
    if (e.prio == 6 && e.text.find("pkg:com.factory.velqari") != std::string::npos) errorLine = true;
  }
  EXPECT_TRUE(errorLine);
}

TEST_F(Registry, UnregisterRemovesOnlyItsPackage) {
  sp<FakeAppClient> a = passing();
  sp<FakeAppClient> b = passing();
  ataFactoryComm::registerClient(kPkg, remoteOf(a));
  ataFactoryComm::registerClient(kOther, remoteOf(b));
  sim_log::clear();
  ataFactoryComm::unregisterClient("com.never.registered");
  EXPECT_TRUE(sim_log::logged("", "ataFactoryComm::unregisterClient pkg:com.never.registered"));
  EXPECT_EQ(2u, ata_client_map.size());
  ataFactoryComm::unregisterClient(kPkg);
  EXPECT_EQ(1u, ata_client_map.size());
  EXPECT_FALSE(forward(kPkg));
  EXPECT_TRUE(forward(kOther));
  ataFactoryComm::unregisterClient(kOther);
  EXPECT_FALSE(ataFactoryComm::system_state());
}

TEST_F(Registry, DeathRemovesOnlyTheDeadClient) {
  sp<FakeAppClient> a = passing();
  sp<FakeAppClient> b = passing();
  ataFactoryComm::registerClient(kPkg, remoteOf(a));
  ataFactoryComm::registerClient(kOther, remoteOf(b));
  sim_log::clear();
  sim_hidl::kill(sp<IAtaMsgEvent>(a));
  EXPECT_TRUE(sim_log::logged("", "IAtaMsgEvent hal died, set client to null,pkg:com.factory.velqari"));
  EXPECT_EQ(1u, ata_client_map.size());
  EXPECT_EQ(0u, ata_client_map.count(kPkg));
  EXPECT_TRUE(forward(kOther));
  EXPECT_EQ(1, b->calls);
}

TEST_F(Registry, ReplacedClientSurvivesTheDeathOfItsPredecessor) {
  sp<FakeAppClient> old = passing();
  sp<FakeAppClient> fresh = passing();
  ataFactoryComm::registerClient(kPkg, remoteOf(old));
  ataFactoryComm::registerClient(kPkg, remoteOf(fresh));
  sim_hidl::kill(sp<IAtaMsgEvent>(old));
  EXPECT_TRUE(ataFactoryComm::system_state());
  EXPECT_TRUE(forward(kPkg));
  EXPECT_EQ(1, fresh->calls);

  // The same after a deregistration and a new registration.
  sp<FakeAppClient> next = passing();
  ataFactoryComm::unregisterClient(kPkg);
  ataFactoryComm::registerClient(kPkg, remoteOf(next));
  sim_hidl::kill(sp<IAtaMsgEvent>(fresh));
  EXPECT_TRUE(forward(kPkg));
  EXPECT_EQ(1, next->calls);
}

TEST_F(Registry, ClientReRegisteredWithTheSameCallbackStillGoesWhenItDies) {
  sp<FakeAppClient> c = passing();
  sp<IAtaMsgEvent> proxy = remoteOf(c);
  ataFactoryComm::registerClient(kPkg, proxy);
  ataFactoryComm::registerClient(kPkg, proxy);
  sim_hidl::kill(sp<IAtaMsgEvent>(c));
  EXPECT_FALSE(ataFactoryComm::system_state());
}

TEST_F(Registry, DeathOfAnUnregisteredClientAddsNothing) {
  sp<FakeAppClient> c = passing();
  ataFactoryComm::registerClient(kPkg, remoteOf(c));
  ataFactoryComm::unregisterClient(kPkg);
  sim_hidl::kill(sp<IAtaMsgEvent>(c));
  EXPECT_TRUE(ata_client_map.empty());
}

TEST_F(Registry, RegistrationsDeathsAndForwardsAtOnce) {
  constexpr int kRounds = 200;
  const std::vector<std::string> pkgs = {kPkg, kOther, "com.factory.third"};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  // Registration and deregistration of every package.
  for (const std::string& pkg : pkgs) {
    threads.emplace_back([pkg] {
      for (int i = 0; i < kRounds; ++i) {
        sp<FakeAppClient> c = passing();
        ataFactoryComm::registerClient(pkg, remoteOf(c));
        if (i % 3 == 0) ataFactoryComm::unregisterClient(pkg);
        if (i % 5 == 0) sim_hidl::kill(sp<IAtaMsgEvent>(c), false);
      }
    });
  }
  // Forwards and state questions meanwhile.
  std::atomic<int> answered{0};
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      while (!stop) {
        if (forward(pkgs[t])) ++answered;
        ataFactoryComm::system_state();
      }
    });
  }
  for (size_t i = 0; i < pkgs.size(); ++i) threads[i].join();
  stop = true;
  for (size_t i = pkgs.size(); i < threads.size(); ++i) threads[i].join();
  sim_hidl::waitForDeathNotices();

  // The last round of every package registers a client that stays alive;
  // late death notices of its predecessors must not remove it.
  ASSERT_EQ(1, (kRounds - 1) % 3);
  ASSERT_EQ(4, (kRounds - 1) % 5);
  EXPECT_EQ(pkgs.size(), ata_client_map.size());
  for (const std::string& pkg : pkgs) EXPECT_TRUE(forward(pkg)) << pkg;
  EXPECT_GT(answered.load(), 0);
}

}  // namespace
