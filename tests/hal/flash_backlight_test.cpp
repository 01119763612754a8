// Flash and backlight: the configured on/off texts appended to the flash
// nodes (with their switch node where needed), the backlight level written
// over its file.
#include <gtest/gtest.h>

#include "hal/backlight.h"
#include "hal/flashLight.h"
#include "hal/hal_fixture.h"

namespace {

// Each node has its own pair of texts, so the content of a file tells which entry and which state
// was written. The two torches ask for a switch node, the front light does not.
const char* const kFlash = R"({"flashLight": {
  "hot": {"file": "/sys/class/leds/torch0/brightness", "open": "H1", "close": "H0", "needSwitch": true},
  "cold": {"file": "/sys/class/leds/torch1/brightness", "open": "C1", "close": "C0", "needSwitch": true},
  "switch": {"file": "/sys/class/leds/switch0/brightness", "open": "S1", "close": "S0", "needSwitch": false},
  "front": {"file": "/sys/class/leds/front/brightness", "open": "F1", "close": "F0", "needSwitch": false},
  "frontSwitch": {"file": "/sys/class/leds/switch1/brightness", "open": "W1", "close": "W0", "needSwitch": false}
}})";

// These repeat the paths in kFlash and have to change together with them, or the checks read files
// that nothing writes.
const char* const kHot = "/sys/class/leds/torch0/brightness";
const char* const kCold = "/sys/class/leds/torch1/brightness";
const char* const kSwitch = "/sys/class/leds/switch0/brightness";
const char* const kFront = "/sys/class/leds/front/brightness";
const char* const kFrontSwitch = "/sys/class/leds/switch1/brightness";

// Checks for each call which files get a text and which stay empty.
TEST(FlashLight, EachOperationAppendsItsTextsInOrder) {
  auto conf = hal_test::confOf(kFlash);
  flashLight flash(conf.get());
  struct Case {
    const char* what;
    std::function<bool(flashLight&)> op;
    // Includes files that must stay untouched. For the back light the first argument picks the on
    // or off text and the second picks cold over hot; both torches also write the switch node. For
    // the front light needSwitch is false, so its switch stays empty.
    std::vector<std::pair<const char*, const char*>> files;  // file, text after the call
  };
  const Case kCases[] = {
      {"back cold on", [](flashLight& f) { return f.opt_back_flashLight(true, true); },
       {{kCold, "C1"}, {kSwitch, "S1"}, {kHot, ""}}},
      {"back hot off", [](flashLight& f) { return f.opt_back_flashLight(false, false); },
       {{kHot, "H0"}, {kSwitch, "S0"}, {kCold, ""}}},
      {"front on", [](flashLight& f) { return f.opt_front_flashLight(true, false); },
       {{kFront, "F1"}, {kFrontSwitch, ""}}},
      {"front on, second argument unused",
       [](flashLight& f) { return f.opt_front_flashLight(true, true); },
       {{kFront, "F1"}, {kFrontSwitch, ""}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The operations append, so the files are emptied before each case.
    for (const char* f : {kHot, kCold, kSwitch, kFront, kFrontSwitch}) sim_root::writeNode(f, "");
    EXPECT_TRUE(c.op(flash));
    for (const auto& f : c.files) EXPECT_EQ(sim_root::readNode(f.first), f.second) << f.first;
  }
  // Appended, as to a sysfs node: the texts follow each other.
  EXPECT_TRUE(flash.opt_front_flashLight(false, false));
  // The F1 comes from the last row of the table above, so another last row changes this text.
  EXPECT_EQ(sim_root::readNode(kFront), "F1F0");
}

TEST(FlashLight, AMissingKeyLeavesAnEmptyNodeThatFails) {
  auto conf = hal_test::confOf(R"({"flashLight": {"front": {"file": "/sys/class/leds/front/brightness"}}})");
  flashLight flash(conf.get());
  // confOf() cleared the log, so these lines come from building flashLight, which reports each key
  // the front entry lacks.
  for (const char* line : {"open config err.", "close config err.", "needSwitch config err."})
    EXPECT_TRUE(sim_log::containsPart(line)) << line;
  // The absent "hot" section still gives an object, just with an empty path, so the call below
  // fails by its return value and not on a null pointer.
  ASSERT_NE(flash.hot, nullptr);
  EXPECT_EQ(flash.hot->file, "");
  EXPECT_FALSE(flash.opt_back_flashLight(true, false));
  sim_root::writeNode(kFront, "x");
  EXPECT_TRUE(flash.opt_front_flashLight(true, false));  // an empty text appended
  EXPECT_EQ(sim_root::readNode(kFront), "x");
  // A null node given directly is refused and logged before it is used.
  EXPECT_FALSE(flash.ctrFlash(nullptr, flash.switch_node, true));
  EXPECT_TRUE(sim_log::containsPart("node is null or switch_node is null"));
}

// A node that opens but takes no byte: the switch did not happen.
TEST(FlashLight, ANodeThatRefusesTheTextFails) {
  auto conf = hal_test::confOf(R"({"flashLight": {
    "hot": {"file": "/dev/full", "open": "H1", "close": "H0", "needSwitch": false},
    "cold": {"file": "/sys/class/leds/torch1/brightness", "open": "C1", "close": "C0", "needSwitch": true},
    "switch": {"file": "/dev/full", "open": "S1", "close": "S0", "needSwitch": false},
    "front": {"file": "/dev/full", "open": "F1", "close": "F0", "needSwitch": false}
  }})");
  flashLight flash(conf.get());
  sim_root::writeNode(kCold, "");
  EXPECT_FALSE(flash.opt_back_flashLight(true, false));  // the node refuses
  EXPECT_FALSE(flash.opt_back_flashLight(true, true));   // its switch refuses
  EXPECT_EQ(sim_root::readNode(kCold), "C1");
  EXPECT_FALSE(flash.opt_front_flashLight(true, false));
  EXPECT_TRUE(sim_log::containsPart("write_file:Write /dev/full fail: No space left on device"));
}

const char* const kBacklight = R"({"backlight": {
  "main": {"file": "/sys/class/backlight/panel0-backlight/brightness"},
  "sub": {"file": "/sys/class/backlight/panel1-backlight/brightness"}
}})";

// Display 0 is "main" and 1 is "sub"; other numbers are refused.
TEST(Backlight, TheLevelReplacesTheSelectedDisplaysFile) {
  auto conf = hal_test::confOf(kBacklight);
  backlight lights(conf.get());
  EXPECT_TRUE(sim_log::containsPart("init backlight"));
  const char* kMain = "/sys/class/backlight/panel0-backlight/brightness";
  const char* kSub = "/sys/class/backlight/panel1-backlight/brightness";
  sim_root::writeNode(kMain, "old");
  sim_root::writeNode(kSub, "255");
  // Going from "255" to "0" needs the old text cut off: an append would give "2550", and writing
  // in place would leave "055".
  EXPECT_TRUE(lights.opt_backlight(1, 0));
  EXPECT_EQ(sim_root::readNode(kSub), "0");
  EXPECT_TRUE(lights.opt_backlight(0, 1023));
  EXPECT_EQ(sim_root::readNode(kMain), "1023");
  for (int which : {2, -1}) {
    // Cleared in each round, so the line has to come from this very call.
    sim_log::clear();
    EXPECT_FALSE(lights.opt_backlight(which, 100));
    EXPECT_TRUE(sim_log::containsPart("node is null or switch_node is null"));
  }
  EXPECT_EQ(sim_root::readNode(kMain), "1023");
  EXPECT_EQ(sim_root::readNode(kSub), "0");
}

// The path of "main" is a number instead of a text and "sub" is absent; both displays end up
// without a file and fail alike.
TEST(Backlight, AnUnconfiguredDisplayFails) {
  auto conf = hal_test::confOf(R"({"backlight": {"main": {"file": 7}}})");
  backlight lights(conf.get());
  EXPECT_TRUE(sim_log::containsPart("file config err."));
  EXPECT_FALSE(lights.opt_backlight(0, 10));
  EXPECT_FALSE(lights.opt_backlight(1, 10));
}

}  // namespace
