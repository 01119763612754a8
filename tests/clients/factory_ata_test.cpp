// The factory AT client: the answer is appended to the caller's reply only
// when the service answers ok.
#include <gtest/gtest.h>

#include "control/hidl_control.h"
#include "control/log_capture.h"
#include "support/fakes/fake_factory_ata.h"
#include "utils/factoryAtaUtils.h"

namespace {

using ::android::sp;
using fakes::FakeFactoryAta;
using IFactoryAta = ::interfaces::factoryAta::V1_0::IFactoryAta;

constexpr int kMetaCtr = FakeFactoryAta::method::metaCtr;

TEST(FactoryAtaTest, OkAnswerIsAppendedOnEveryCall) {
  sp<FakeFactoryAta> fake = new FakeFactoryAta;
  fake->registerAsService();
  fake->answer(kMetaCtr).texts = {"c"};
  factoryAtaUtils ata;
  std::string reply = "ab";
  EXPECT_TRUE(ata.metaCtr("AT+X", reply));
  EXPECT_EQ(reply, "abc");
  EXPECT_TRUE(ata.metaCtr("AT+Y", reply));
  EXPECT_EQ(reply, "abcc");
  auto calls = fake->callsAt(kMetaCtr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"AT+X"}));
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"AT+Y"}));
}

struct FailCase {
  const char* what;
  std::function<void(FakeFactoryAta&)> script;
};

const std::vector<FailCase> kFailures = {
    {"not ok", [](FakeFactoryAta& f) { f.answer(kMetaCtr).ok = false; }},
    {"never calls back", [](FakeFactoryAta& f) { f.answer(kMetaCtr).callBack = false; }},
    {"transport failure", [](FakeFactoryAta& f) { f.failNextCalls(); }},
};

TEST(FactoryAtaTest, FailedAnswerLeavesTheReply) {
  sp<FakeFactoryAta> fake = new FakeFactoryAta;
  fake->registerAsService();
  factoryAtaUtils ata;
  for (const FailCase& c : kFailures) {
    SCOPED_TRACE(c.what);
    fake->answer(kMetaCtr) = fakes::Answer{};
    fake->answer(kMetaCtr).texts = {"x"};
    c.script(*fake);
    std::string reply = "ab";
    EXPECT_FALSE(ata.metaCtr("AT", reply));
    EXPECT_EQ(reply, "ab");
  }
}

TEST(FactoryAtaTest, MissingServiceFailsSilently) {
  factoryAtaUtils ata;
  sim_log::clear();
  std::string reply = "ab";
  EXPECT_FALSE(ata.metaCtr("AT", reply));
  EXPECT_EQ(reply, "ab");
  EXPECT_TRUE(sim_log::entries().empty());
}

TEST(FactoryAtaTest, DeathEmptiesTheHandleAndTheNextCallLooksAgain) {
  sp<FakeFactoryAta> fake = new FakeFactoryAta;
  fake->registerAsService();
  factoryAtaUtils ata;
  fake->die();
  EXPECT_TRUE(sim_log::containsPart("IFactoryAta hal died, set mFactoryAta to null"));
  std::string reply;
  EXPECT_FALSE(ata.metaCtr("AT", reply));
  sp<FakeFactoryAta> again = new FakeFactoryAta;
  again->answer(kMetaCtr).texts = {"ok"};
  again->registerAsService();
  EXPECT_TRUE(ata.metaCtr("AT", reply));
  EXPECT_EQ(reply, "ok");
  EXPECT_EQ(sim_hidl::linkCount(again), 1u);
}

}  // namespace
