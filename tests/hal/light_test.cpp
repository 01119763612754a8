// Lights: the battery and button lights through the lights service (bound
// once per process, with its supported types), the LED nodes and the
// backlight level through the configured files.
#include "hal/light.h"

#include <gtest/gtest.h>

#include "hal/hal_fixture.h"
#include "services/light_service.h"
#include "support/fakes/fake_light.h"

namespace {

using ::android::sp;
using fakes::FakeLight;
using ::android::hardware::light::V2_0::ILight;

constexpr int kSetLight = FakeLight::method::setLight;
constexpr int kGetTypes = FakeLight::method::getSupportedTypes;
// Light type numbers of the HAL interface. The fake records its first argument as decimal text, so
// a battery call shows up as "3" and a keypad call as "2".
constexpr int kBacklight = 0, kButtons = 2, kBattery = 3;

// The red, blue, green and white texts all differ, so a node that received another LED's text
// fails its check. Only white_led asks for the switch as well, and lcd_backlight has a file alone
// because its level is written as a number.
const char* const kNodes = R"({"light": {
  "red_led": {"file": "/sys/class/leds/red/brightness", "open": "255", "close": "0", "needSwitch": false},
  "blue_led": {"file": "/sys/class/leds/blue/brightness", "open": "254", "close": "1", "needSwitch": false},
  "green_led": {"file": "/sys/class/leds/green/brightness", "open": "253", "close": "2", "needSwitch": false},
  "white_led": {"file": "/sys/class/leds/white/brightness", "open": "on", "close": "off", "needSwitch": true},
  "ir_led": {"file": "/sys/class/leds/ir/brightness", "open": "1", "close": "0", "needSwitch": false},
  "switch": {"file": "/sys/class/leds/switch/enable", "open": "S1", "close": "S0", "needSwitch": false},
  "lcd_backlight": {"file": "/sys/class/backlight/panel0-backlight/brightness"}
}})";

// The type list has to be in place before a light is constructed, because construction binds the
// service and asks for the list at once.
sp<FakeLight> installLight(std::vector<int32_t> types) {
  sp<FakeLight> fake = new FakeLight;
  fake->answer(kGetTypes).values = std::move(types);
  fake->registerAsService();
  return fake;
}

// Expected text of the fake's second recorded argument: the colour as eight upper-case hex digits
// and everything else zero. 0x00FF8000 gives "color=00FF8000 flash=0 on=0 off=0 brightness=0", 46
// characters, well inside the buffer.
std::string state(uint32_t color) {
  char text[96];
  snprintf(text, sizeof(text), "color=%08X flash=0 on=0 off=0 brightness=0", color);
  return text;
}

// Tests compare this with absolute numbers, so they rely on the count and the process-wide binding
// starting afresh for each test.
int lookups() { return sim_hidl::lookupCount(ILight::descriptor); }

TEST(LightService, OperationsSendTheirStateOnlyForSupportedTypes) {
  sp<FakeLight> fake = installLight({kBacklight, kBattery});
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  EXPECT_EQ(fake->callsAt(kGetTypes).size(), 1u);

  struct Case {
    const char* what;
    std::function<bool(light&)> op;
    bool result;
    std::vector<std::string> sent;  // type, state; empty when nothing is sent
  };
  // ctr_led has no light of its own: it drives the battery light, type 3, with the colour passed
  // through unchanged. Battery on is all ones and off is zero. Type 2 is not in the installed list
  // {0, 3}, so the keypad case returns false before anything is sent.
  const Case kCases[] = {
      {"led colour", [](light& l) { return l.ctr_led(0x00FF8000); }, true, {"3", state(0x00FF8000)}},
      {"battery on", [](light& l) { return l.ctr_battery(true); }, true, {"3", state(0xFFFFFFFF)}},
      {"battery off", [](light& l) { return l.ctr_battery(false); }, true, {"3", state(0)}},
      {"keypad not listed", [](light& l) { return l.ctr_keypad(true); }, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The fake is shared by the cases; without this the count of one below would include earlier
    // sends.
    fake->clearCalls();
    EXPECT_EQ(c.op(lights), c.result);
    auto sent = fake->callsAt(kSetLight);
    if (c.sent.empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].args, c.sent);
    }
  }
  // The refused type comes from the keypad case, the two supported ones from the installed list.
  // The log is not cleared between cases, so all three lines are still there.
  EXPECT_TRUE(sim_log::containsPart("not support type :2"));
  EXPECT_TRUE(sim_log::containsPart("support type:0"));
  EXPECT_TRUE(sim_log::containsPart("support type:3"));
  EXPECT_EQ(lookups(), 1);  // bound once, at construction
}

// Keypad on sends colour 1, not the all-ones value that battery on uses.
TEST(LightService, KeypadSendsOneAndZero) {
  sp<FakeLight> fake = installLight({kButtons});
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  EXPECT_TRUE(lights.ctr_keypad(true));
  EXPECT_TRUE(lights.ctr_keypad(false));
  auto sent = fake->callsAt(kSetLight);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].args, (std::vector<std::string>{"2", state(1)}));
  EXPECT_EQ(sent[1].args, (std::vector<std::string>{"2", state(0)}));
}

// The service is present and bound here, so the refusal comes from the type list and not from a
// failed lookup.
TEST(LightService, AnEmptyTypeListSupportsNothing) {
  sp<FakeLight> fake = installLight({});
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  EXPECT_FALSE(lights.ctr_battery(true));
  EXPECT_TRUE(fake->callsAt(kSetLight).empty());
}

TEST(LightService, AFailedSetLightFailsTheOperation) {
  struct Case {
    const char* what;
    std::function<void(FakeLight&)> script;
    bool result;
  };
  // The `i` answer is the status that setLight returns: 0 is success, 1 and 3 are errors. The last
  // case differs in kind, since the call itself fails and no status comes back.
  const Case kCases[] = {
      {"success", [](FakeLight&) {}, true},
      {"light not supported", [](FakeLight& f) { f.answer(kSetLight).i = 1; }, false},
      {"unknown", [](FakeLight& f) { f.answer(kSetLight).i = 3; }, false},
      {"transport failure", [](FakeLight& f) { f.failNextCalls(); }, false},
  };
  sp<FakeLight> fake = installLight({kBattery});
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Answers persist in the fake, so a status of 1 from one case would otherwise leak into the
    // next.
    fake->answer(kSetLight).i = 0;
    c.script(*fake);
    EXPECT_EQ(lights.ctr_led(0x00FF0000), c.result);
  }
  // A failed call leaves the binding as it was.
  fake->answer(kSetLight).i = 0;
  EXPECT_TRUE(lights.ctr_battery(true));
  EXPECT_EQ(lookups(), 1);
}

// Construction tries once and gives up, while an operation that finds no binding tries four times
// before it returns false.
TEST(LightService, WithoutAServiceEachCallMakesFourAttempts) {
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  EXPECT_TRUE(sim_log::containsPart("Unable to get ILight interface."));
  EXPECT_EQ(lookups(), 1);
  sim_log::clear();
  EXPECT_FALSE(lights.ctr_keypad(true));
  // One lookup from construction plus four from the keypad call.
  EXPECT_EQ(lookups(), 5);
  int halIsNull = 0;
  // The comparison yields 0 or 1, so the sum is the number of log lines holding the text, one for
  // each attempt.
  for (const auto& e : sim_log::entries()) halIsNull += e.text.find("hal is null") != std::string::npos;
  EXPECT_EQ(halIsNull, 4);
  EXPECT_TRUE(sim_log::containsPart("init light hal service error."));
  // The node operations need no service.
  EXPECT_TRUE(lights.ctr_node_led(false, 0));
}

TEST(LightService, AServiceFoundAtTheFourthAttemptIsUsed) {
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  sp<FakeLight> fake = new FakeLight;
  fake->answer(kGetTypes).values = {kBattery};
  // The 4 counts lookups from here on, not from the start of the test: construction has already
  // used one, so the service appears at lookup 5 overall, the last attempt the call makes.
  sim_hidl::registerAtLookup(fake, ILight::descriptor, "default", 4);
  EXPECT_TRUE(lights.ctr_battery(true));
  EXPECT_EQ(lookups(), 5);
  EXPECT_EQ(fake->callsAt(kSetLight).size(), 1u);
  EXPECT_FALSE(sim_log::containsPart("init light hal service error."));
}

// The death notice clears the shared binding, and the next operation restores it by itself. The
// keypad call succeeding also shows that the type list was read anew, since the first service
// listed only the battery.
TEST(LightService, AfterADeathTheNextCallBindsTheNewService) {
  sp<FakeLight> first = installLight({kBattery});
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  first->die();
  EXPECT_TRUE(sim_log::containsPart("ILight hal died, set sLight to null"));

  sp<FakeLight> second = installLight({kButtons});
  // Leaves only the keypad call's lines to count; a single "hal is null" means the first attempt
  // found the new service.
  sim_log::clear();
  EXPECT_TRUE(lights.ctr_keypad(true));
  int halIsNull = 0;
  for (const auto& e : sim_log::entries()) halIsNull += e.text.find("hal is null") != std::string::npos;
  EXPECT_EQ(halIsNull, 1);
  EXPECT_EQ(second->callsAt(kSetLight).size(), 1u);
  EXPECT_EQ(second->callsAt(kGetTypes).size(), 1u);
  // The replacement is linked for death as well, so a second death would be noticed in the same
  // way.
  EXPECT_EQ(sim_hidl::linkCount(second), 1u);
}

// Each construction pings the service already held. A failed ping leads to a new lookup and a new
// request for the types, which takes both counts to 2, while a good ping leaves the lookup count
// alone.
TEST(LightService, AHeldServiceThatNoLongerAnswersIsBoundAgain) {
  sp<FakeLight> fake = installLight({kBattery});
  auto conf = hal_test::confOf(kNodes);
  light first(conf.get());
  fake->failNextCalls();  // the ping of the next binding
  light second(conf.get());
  EXPECT_EQ(lookups(), 2);
  EXPECT_EQ(fake->callsAt(kGetTypes).size(), 2u);
  light third(conf.get());  // answers its ping: kept
  EXPECT_EQ(lookups(), 2);
}

TEST(LightNodes, OneColourLightsItsNodeAfterAllAreSwitchedOff) {
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  struct Case {
    int color;
    const char* red;
    const char* blue;
    const char* green;
    const char* white;
    const char* sw;
  };
  // LED writes append to the node, so its text shows the order of operations. All nodes get their
  // close text first, then the matching one its open text: blue reads "1" followed by "254", that
  // is "1254". White also opens the switch, giving "S0S1". 0x0100FF00 would be green without its
  // top byte, but it matches no colour, so everything stays off and the call still returns true.
  const Case kCases[] = {
      {0xFF0000, "0255", "1", "2", "off", "S0"},
      {0x0000FF, "0", "1254", "2", "off", "S0"},
      {0x00FF00, "0", "1", "2253", "off", "S0"},
      {0xFFFFFF, "0", "1", "2", "offon", "S0S1"},
      {0x0100FF00, "0", "1", "2", "off", "S0"},  // a top byte: no exact match
  };
  // The order matches the indexes used in the checks below.
  const char* const kFiles[] = {"/sys/class/leds/red/brightness", "/sys/class/leds/blue/brightness",
                                "/sys/class/leds/green/brightness",
                                "/sys/class/leds/white/brightness", "/sys/class/leds/switch/enable"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.color);
    // Emptied for each case because the writes append; text from the case before would otherwise
    // come first.
    for (const char* f : kFiles) sim_root::writeNode(f, "");
    EXPECT_TRUE(lights.ctr_node_led(true, c.color));
    EXPECT_EQ(sim_root::readNode(kFiles[0]), c.red);
    EXPECT_EQ(sim_root::readNode(kFiles[1]), c.blue);
    EXPECT_EQ(sim_root::readNode(kFiles[2]), c.green);
    EXPECT_EQ(sim_root::readNode(kFiles[3]), c.white);
    EXPECT_EQ(sim_root::readNode(kFiles[4]), c.sw);
  }
}

TEST(LightNodes, ANodeWithItsSwitchNeedsBothFiles) {
  auto conf = hal_test::confOf(R"({"light": {
    "white_led": {"file": "/sys/class/leds/white/brightness", "open": "on", "close": "off", "needSwitch": true},
    "switch": {"file": "/sys/class/none/enable", "open": "S1", "close": "S0", "needSwitch": false}
  }})");
  light lights(conf.get());
  sim_root::writeNode("/sys/class/leds/white/brightness", "");
  // The LED is written before its switch. The switch file does not exist, so the result is false
  // although the LED node already holds "on".
  EXPECT_FALSE(lights.ctrLedNode(lights.white_led, true));
  EXPECT_EQ(sim_root::readNode("/sys/class/leds/white/brightness"), "on");
  EXPECT_FALSE(lights.ctrLedNode(nullptr, true));
  EXPECT_TRUE(sim_log::containsPart("node is null or switch_node is null"));
}

// A node that opens but takes no byte fails, as the backlight on it does.
TEST(LightNodes, ANodeThatRefusesTheTextFails) {
  auto conf = hal_test::confOf(R"({"light": {
    "red_led": {"file": "/dev/full", "open": "255", "close": "0", "needSwitch": false},
    "white_led": {"file": "/sys/class/leds/white/brightness", "open": "on", "close": "off", "needSwitch": true},
    "switch": {"file": "/dev/full", "open": "S1", "close": "S0", "needSwitch": false},
    "lcd_backlight": {"file": "/dev/full"}
  }})");
  light lights(conf.get());
  sim_root::writeNode("/sys/class/leds/white/brightness", "");
  EXPECT_FALSE(lights.ctrLedNode(lights.red_led, true));
  EXPECT_FALSE(lights.ctrLedNode(lights.white_led, true));  // its switch refuses
  EXPECT_EQ(sim_root::readNode("/sys/class/leds/white/brightness"), "on");
  EXPECT_FALSE(lights.ctr_lcd(10));
}

TEST(LightNodes, MissingKeysAreLoggedAndLeaveEmptyNodes) {
  // The file value is a number instead of a string, and "close" and "needSwitch" are absent. Each
  // is logged and keeps its empty default, and reading goes on, so "open" is still taken.
  auto conf = hal_test::confOf(R"({"light": {"red_led": {"file": 3, "open": "1"}}})");
  light lights(conf.get());
  EXPECT_EQ(lights.red_led->file, "");
  EXPECT_EQ(lights.red_led->open, "1");
  EXPECT_FALSE(lights.red_led->needSwitch);
  for (const char* line : {"file config err.", "close config err.", "needSwitch config err.",
                           "end initLightConfig"})
    EXPECT_TRUE(sim_log::containsPart(line)) << line;
  // A node absent from the configuration is still allocated. Operations on it fail through its
  // empty file path, with false or a level of 0, and not through a null pointer.
  ASSERT_NE(lights.lcd_backlight, nullptr);
  EXPECT_FALSE(lights.ctrLedNode(lights.green_led, true));
  EXPECT_FALSE(lights.ctr_lcd(10));
  EXPECT_EQ(lights.get_backlight(), 0);
}

TEST(LightNodes, BacklightLevelIsWrittenAndReadBack) {
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  const char* kFile = "/sys/class/backlight/panel0-backlight/brightness";
  // Longer than the new level, so leftover characters would show: the backlight write replaces the
  // content, unlike the LED writes, which append.
  sim_root::writeNode(kFile, "1023 old");
  EXPECT_TRUE(lights.ctr_lcd(128));
  EXPECT_EQ(sim_root::readNode(kFile), "128");
  sim_root::writeNode(kFile, "128\n");
  EXPECT_EQ(lights.get_backlight(), 128);
  EXPECT_TRUE(sim_log::containsPart("get_backlight:128"));
  // Text with no leading number and a missing file both read as 0, the same value as a level of
  // zero.
  sim_root::writeNode(kFile, "bright");
  EXPECT_EQ(lights.get_backlight(), 0);
  sim_root::removeNode(kFile);
  EXPECT_EQ(lights.get_backlight(), 0);
}

// Runs against the simulated phone service instead of the fake. It adds one line per call, in call
// order, and the LED colour arrives there as BATTERY too.
TEST(LightService, ThePhonesServiceRecordsWhatItWasAsked) {
  sim_services::registerLightService();
  auto conf = hal_test::confOf(kNodes);
  light lights(conf.get());
  EXPECT_TRUE(lights.ctr_led(0x00FF0000));
  EXPECT_TRUE(lights.ctr_keypad(true));
  EXPECT_TRUE(lights.ctr_battery(false));
  EXPECT_EQ(sim_root::readNode(sim_services::kLightLogFile),
            "setLight BATTERY color=00FF0000 flash=0 brightness=0\n"
            "setLight BUTTONS color=00000001 flash=0 brightness=0\n"
            "setLight BATTERY color=00000000 flash=0 brightness=0\n");
}

}  // namespace
