/*
 * Drives mmi_log_print through a simulated property store and a captured log, then compares the
 * captured lines with the expected priority, tag and text. Both simulations are state shared by
 * the tests, so the fixture resets them before each test, and loops that count lines clear the log
 * again for each case. The threshold is a property that tests change between calls, with no reload
 * step.
 */
#include <gtest/gtest.h>

#include <string>

#include <android/log.h>

#include "control/log_capture.h"
#include "control/property_control.h"
#include "utils/mmi_log.h"

namespace {

constexpr const char* kLevelProperty = "persist.vendor.factory.log.level";

class MmiLogTest : public testing::Test {
 protected:
  void SetUp() override {
    sim_props::clear(kLevelProperty);
    sim_log::clear();
  }
  // The property would outlive the test, and a left-over threshold such as 5 would drop lines that
  // later tests expect.
  void TearDown() override { sim_props::clear(kLevelProperty); }
};

TEST_F(MmiLogTest, ThresholdLetsThroughLevelAndAbove) {
  struct Case {
    const char* threshold;  // nullptr: unset
    int level;
    bool written;
  };
  // Unset acts like threshold 2: level 1 is dropped and 2 passes. Level 6 is dropped even with
  // threshold "0", so the range of writable levels ends at 5.
  const Case kCases[] = {
      {nullptr, 2, true}, {nullptr, 5, true}, {"3", 2, false}, {"3", 3, true},
      {"5", 4, false},    {"5", 5, true},     {"6", 5, false}, {"2", 2, true},
      {nullptr, 1, false}, {nullptr, 6, false}, {"0", 6, false}, {"0", 1, false},
  };
  for (const Case& c : kCases) {
    if (c.threshold) sim_props::set(kLevelProperty, c.threshold);
    else sim_props::clear(kLevelProperty);
    sim_log::clear();
    mmi_log_print(c.level, 1, "f.cpp", "fn", "msg");
    auto lines = sim_log::entries();
    ASSERT_EQ(lines.size(), c.written ? 1u : 0u)
        << "threshold " << (c.threshold ? c.threshold : "unset") << " level " << c.level;
    if (c.written) {
      // Android priorities sit one above these levels: level 2 is written as 3 (debug), level 5 as
      // 6 (error).
      EXPECT_EQ(lines[0].prio, c.level + 1);
      EXPECT_EQ(lines[0].tag, "factoryInterface_common");
    }
  }
}

// A dropped line is never formatted: an argument the format may not read
// (no terminating NUL) is caught by the address checker if it were.
TEST_F(MmiLogTest, DroppedLineIsNotFormatted) {
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  sim_props::set(kLevelProperty, "5");
  mmi_log_print(3, 1, "f.cpp", "fn", "%s", unterminated);
  // Level 7 is above the threshold but outside the writable range, so it too must be dropped
  // before formatting.
  mmi_log_print(7, 1, "f.cpp", "fn", "%s", unterminated);
  EXPECT_TRUE(sim_log::entries().empty());
  // The property is read again on the next call.
  sim_props::set(kLevelProperty, "3");
  mmi_log_print(3, 1, "f.cpp", "fn", "now");
  EXPECT_TRUE(sim_log::contains("factoryInterface, fn(): now"));
}

TEST_F(MmiLogTest, CaptureKeepsTheMostRecentLines) {
  for (int i = 0; i < 20005; i++) {
    __android_log_write(4, "t", ("line " + std::to_string(i)).c_str());
  }
  auto lines = sim_log::entries();
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines.front().text, "line 5");
  EXPECT_EQ(lines.back().text, "line 20004");
}

TEST_F(MmiLogTest, PrefixPerLevel) {
  struct Case {
    int level;
    const char* file;
    const char* expected;
  };
  const Case kCases[] = {
      {2, "a/b.cpp", "factoryInterface, fn(): hi"},
      {3, "a/b.cpp", "factoryInterface, fn(): hi"},
      {4, "a/b.cpp", "WARNING: factoryInterface,fn(): hi"},
      {5, "x/y/z", "ERROR: factoryInterface,z,42,fn(): hi"},
      {5, "plain.cpp", "ERROR: factoryInterface,plain.cpp,42,fn(): hi"},
  };
  for (const Case& c : kCases) {
    sim_log::clear();
    mmi_log_print(c.level, 42, c.file, "fn", "%s", "hi");
    auto lines = sim_log::entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.expected);
  }
}

TEST_F(MmiLogTest, LongMessageCutTo2047Characters) {
  std::string message(3000, 'm');
  mmi_log_print(3, 1, "f", "fn", "%s", message.c_str());
  auto lines = sim_log::entries();
  ASSERT_EQ(lines.size(), 1u);
  // The prefix counts toward the limit: it takes 24 characters, which leaves 2023 of the 3000.
  EXPECT_EQ(lines[0].text.size(), 2047u);
  EXPECT_EQ(lines[0].text.rfind("factoryInterface, fn(): m", 0), 0u);
}

TEST_F(MmiLogTest, PercentInFormattedTextWrittenUnchanged) {
  // The finished text must not serve as a format again, or its %s and %d would read arguments that
  // do not exist.
  mmi_log_print(3, 1, "f", "fn", "%s", "100%s %d %n");
  auto lines = sim_log::entries();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "factoryInterface, fn(): 100%s %d %n");
}

}  // namespace
