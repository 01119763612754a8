// Run-in flags: single bytes of the service's run-in vector, read and
// written whole; a vector too short or an offset outside it writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "control/log_capture.h"
#include "support/fakes/fake_factory_interface.h"
#include "utils/factoryInterfaceUtils.h"

namespace {

using ::android::sp;
using fakes::FakeFactoryInterface;
using Bytes = std::vector<uint8_t>;

constexpr int kRead = FakeFactoryInterface::method::readRuninFlag;
constexpr int kWrite = FakeFactoryInterface::method::writeRuninFlag;

// The member u is constructed before SetUp() registers the fake, so finding the service can't
// depend on its construction. The log is cleared last, so that messages from the setup can't
// satisfy a later check.
class RuninFlagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = new FakeFactoryInterface;
    fake->registerAsService();
    sim_log::clear();
  }
  void flags(const Bytes& bytes) { fake->setAnswerBytes(kRead, bytes); }
  // Gives the bytes of the latest write. No write and a write of nothing both come out empty, so
  // tests that expect no write look at callsAt() instead.
  Bytes written() {
    auto calls = fake->callsAt(kWrite);
    return calls.empty() ? Bytes{} : parse(calls.back().args[0]);
  }
  static Bytes parse(const std::string& text) {
    Bytes out;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
      size_t comma = text.find(',', start);
      // For "0,45" the first pass takes "0" and moves start to 2. The second finds no comma, and
      // the huge length makes substr() run to the end, giving 45. A trailing comma would make
      // stoi() throw on an empty piece.
      out.push_back(static_cast<uint8_t>(std::stoi(text.substr(start, comma - start))));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return out;
  }
  sp<FakeFactoryInterface> fake;
  factoryInterfaceUtils u;
};

TEST_F(RuninFlagTest, NamedGettersReadTheirBytes) {
  // In order, the bytes are start, time, result and times. A start byte of 100 reads as started, 0
  // as not started.
  flags({100, 30, 100, 2});
  EXPECT_TRUE(u.RuninIsStart());
  EXPECT_EQ(u.getRuninTestTime(), 30);
  EXPECT_EQ(u.getRuninTestResult(), 100);
  EXPECT_EQ(u.getRuninTestTimes(), 2);
  flags({0, 0, 0, 0});
  EXPECT_FALSE(u.RuninIsStart());
}

struct SetCase {
  const char* what;
  std::function<bool(factoryInterfaceUtils&)> set;
  Bytes before;
  Bytes after;
};

// A pass is stored as 100 and a fail as 101. The boot start setter takes the inverse sense: true
// writes 0, false writes 100. Times is cut to one byte, so 300 becomes 300 - 256 = 44.
const std::vector<SetCase> kSets = {
    {"result fail", [](factoryInterfaceUtils& u) { return u.setRuninTestResult(false); },
     {0, 0, 0, 0}, {0, 0, 101, 0}},
    {"result pass", [](factoryInterfaceUtils& u) { return u.setRuninTestResult(true); },
     {0, 0, 0, 0}, {0, 0, 100, 0}},
    {"boot start disabled", [](factoryInterfaceUtils& u) { return u.setRuninBootStartDisable(true); },
     {100, 1, 2, 3}, {0, 1, 2, 3}},
    {"boot start enabled", [](factoryInterfaceUtils& u) { return u.setRuninBootStartDisable(false); },
     {0, 1, 2, 3}, {100, 1, 2, 3}},
    {"times keeps the low byte", [](factoryInterfaceUtils& u) { return u.setRuninTestTimes(300); },
     {0, 0, 0, 0}, {0, 0, 0, 44}},
    {"time", [](factoryInterfaceUtils& u) { return u.setRuninTestTime(45); },
     {0, 0, 0, 0}, {0, 45, 0, 0}},
    {"bytes beyond the minimum travel unchanged",
     [](factoryInterfaceUtils& u) { return u.setOffsetRuninFlag(5, 9); },
     {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 9, 7}},
};

TEST_F(RuninFlagTest, SettersWriteTheWholeVectorWithOneByteChanged) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.what);
    // Set anew for each case, because a write replaces the bytes that the fake answers to the next
    // read.
    flags(c.before);
    fake->answer(kWrite).b = true;
    EXPECT_TRUE(c.set(u));
    EXPECT_EQ(written(), c.after);
  }
}

TEST_F(RuninFlagTest, SetterAnswersTheServiceResult) {
  flags({0, 0, 0, 0});
  fake->answer(kWrite).b = false;
  EXPECT_FALSE(u.setRuninTestTime(1));
}

struct RefusedCase {
  const char* what;
  Bytes vector;
  int offset;
};

// With four bytes the valid offsets are 0 to 3. The first case asks for offset 0, which exists,
// and is refused purely because the vector has fewer than four bytes.
const std::vector<RefusedCase> kRefused = {
    {"vector shorter than four bytes", {100, 30, 100}, 0},
    {"offset after the end", {100, 30, 100, 2}, 10},
    {"offset at the end", {100, 30, 100, 2}, 4},
    {"negative offset", {100, 30, 100, 2}, -1},
    {"nothing read", {}, 0},
};

TEST_F(RuninFlagTest, OffsetOutsideTheVectorIsRefusedAndNothingWritten) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.what);
    flags(c.vector);
    sim_log::clear();
    // -1 can't be mistaken for a flag, since a byte reads as 0 to 255.
    EXPECT_EQ(u.getOffsetRuninFalg(c.offset), -1);
    EXPECT_TRUE(sim_log::containsPart("getOffsetRuninFalg(): getOffsetRuninFalg offset error."));
    EXPECT_FALSE(u.setOffsetRuninFlag(c.offset, 1));
    EXPECT_TRUE(sim_log::containsPart("setOffsetRuninFlag(): setOffsetRuninFlag offset error."));
  }
  EXPECT_TRUE(fake->callsAt(kWrite).empty());
}

TEST_F(RuninFlagTest, ShortVectorFailsEveryNamedAccessor) {
  flags({100, 30, 100});
  // Byte 0 is 100, which would read as started if the length were not checked.
  EXPECT_FALSE(u.RuninIsStart());
  EXPECT_EQ(u.getRuninTestTime(), -1);
  EXPECT_EQ(u.getRuninTestResult(), -1);
  EXPECT_EQ(u.getRuninTestTimes(), -1);
  EXPECT_FALSE(u.setRuninTestResult(true));
  EXPECT_FALSE(u.setRuninTestTimes(1));
  EXPECT_FALSE(u.setRuninTestTime(1));
  EXPECT_FALSE(u.setRuninBootStartDisable(true));
  EXPECT_TRUE(fake->callsAt(kWrite).empty());
}

TEST_F(RuninFlagTest, ServiceThatNeverCallsBackReadsAsEmpty) {
  flags({100, 30, 100, 2});
  // The four good bytes are never delivered, so the reader must end up with an empty vector and
  // refuse it, and the setter must not write one back.
  fake->answer(kRead).callBack = false;
  EXPECT_EQ(u.getRuninTestTime(), -1);
  EXPECT_FALSE(u.setRuninTestTime(3));
  EXPECT_TRUE(fake->callsAt(kWrite).empty());
}

// A setter reads the whole vector, changes one byte and writes everything back, so the read and
// the write must be one step across threads. Otherwise both could read {0,5,0,105}; one writes
// {0,6,0,105}, then the other {0,5,0,106}, and the 6 is lost.
TEST_F(RuninFlagTest, ConcurrentSettersOfDifferentBytesLoseNothing) {
  flags({0, 0, 0, 0});
  // A slow read leaves every setter time to interleave with the other.
  fake->answer(kRead).during = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  std::thread a([this] {
    for (int i = 1; i <= 20; ++i) u.setRuninTestTime(i);
  });
  std::thread b([this] {
    for (int i = 1; i <= 20; ++i) u.setRuninTestTimes(i + 100);
  });
  a.join();
  b.join();
  EXPECT_EQ(fake->answerBytes(kRead), (Bytes{0, 20, 0, 120}));
}

// A plain TEST, so the fixture's SetUp() doesn't register a fake and the lookup finds nothing.
TEST(RuninMissingTest, NoServiceLogsAndFails) {
  factoryInterfaceUtils u;
  sim_log::clear();
  EXPECT_EQ(u.getOffsetRuninFalg(0), -1);
  EXPECT_TRUE(sim_log::containsPart("getOffsetRuninFalg(): factoryInterface is null"));
  EXPECT_FALSE(u.setOffsetRuninFlag(0, 1));
  EXPECT_TRUE(sim_log::containsPart("setOffsetRuninFlag(): factoryInterface is null"));
  EXPECT_FALSE(u.RuninIsStart());
}

}  // namespace
