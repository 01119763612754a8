#include "conf/interfaceConf.h"

#include <gtest/gtest.h>

#include <string>

#include "control/hardwareinfo_control.h"
#include "control/log_capture.h"
#include "control/property_control.h"
#include "support/json_text.h"
#include "support/sim_root.h"

namespace {

constexpr const char* kConfPath = "/vendor/etc/velqari/factoryInterfaceConfig.json";

using test_json::parse;

// The quotes let an empty identifier be written as well.
void setBoard(const std::string& id) { sim_hwinfo::writeTable("0x18 \"" + id + "\"\n"); }

class InterfaceConf : public testing::Test {
 protected:
  void SetUp() override {
    // The simulated device is present but knows no command, so the identifier query fails and no
    // board layer applies.
    sim_hwinfo::writeTable("");  // no board identifier unless a test gives one
    sim_log::clear();
  }
  void writeConf(const std::string& text) { sim_root::writeNode(kConfPath, text); }
};

TEST_F(InterfaceConf, PlatformLayerReplacesOneLevelDeep) {
  writeConf(R"({"s": {"a": 1, "b": {"x": 1, "y": 2}, "c": 5, "qcom": {"a": 2, "b": {"x": 3}}}})");
  interfaceConf conf;
  Json::Value s = conf.getPlatformConfig("s");
  // The merge replaces whole members: "b" becomes {"x": 3} and loses "y", whereas "c" has no
  // counterpart and stays. The layer itself also remains in the result.
  EXPECT_EQ(s, parse(R"({"a": 2, "b": {"x": 3}, "c": 5, "qcom": {"a": 2, "b": {"x": 3}}})"));
  EXPECT_EQ(conf.last_section, "s");
  // root is never rewritten: the next copy starts from the file again.
  EXPECT_EQ(conf.root["s"]["a"], 1);
  EXPECT_EQ(conf.getPlatformConfig("s"), s);
}

TEST_F(InterfaceConf, BoardLayerWinsOverPlatformLayer) {
  writeConf(R"({"s": {"k": 0, "p": 0, "qcom": {"k": 1, "p": 1}, "ABCDE": {"k": 2}}})");
  // Eight characters less the last three leave "ABCDE". "k" goes from 0 to 1 to 2 through the
  // layers, while "p" stops at 1 because the board member does not name it.
  setBoard("ABCDE001");
  interfaceConf conf;
  Json::Value s = conf.getPlatformConfig("s");
  EXPECT_EQ(s["k"], 2);
  EXPECT_EQ(s["p"], 1);
  EXPECT_TRUE(s.isMember("qcom"));
  EXPECT_TRUE(s.isMember("ABCDE"));
}

TEST_F(InterfaceConf, BoardPrefixDropsThreeCharacters) {
  // A 64-byte identifier fills the device's answer without a terminator; 64 - 3 leaves 61
  // characters for the member name.
  const std::string k61(61, 'X');
  writeConf(R"({"s": {"k": "base", "": {"k": "empty"}, "A": {"k": "A"}, "ABC": {"k": "ABC"},
               "NOTOBJ": {"k": "NOTOBJ"}, "N": "not an object", ")" + k61 + R"(": {"k": "61"}}})");
  struct Case {
    const char* what;
    bool device;
    std::string table;
    const char* k;
  };
  // The prefix is the identifier without its last three characters, so three or fewer leave
  // nothing to look up. A failed query, an unknown prefix or a member that is not an object falls
  // back to the base value without an error.
  const Case kCases[] = {
      {"four characters give one", true, "0x18 ABCD\n", "A"},
      {"six give three", true, "0x18 ABCDEF\n", "ABC"},
      {"three give none", true, "0x18 ABC\n", "base"},
      {"empty identifier", true, "0x18 \"\"\n", "base"},
      {"full 64-byte identifier", true, "0x18 " + std::string(64, 'X') + "\n", "61"},
      {"no board member", true, "0x18 QQQQ001\n", "base"},
      {"board member not an object", true, "0x18 N001\n", "base"},
      {"rejected query", true, "0x18 reject\n", "base"},
      {"no device", false, "", "base"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.device) sim_hwinfo::writeTable(c.table);
    else sim_hwinfo::removeDevice();
    interfaceConf conf;
    EXPECT_EQ(conf.getPlatformConfig("s")["k"], c.k);
    // Both lookups must agree here, since the section has no "qcom" member.
    EXPECT_EQ(conf.getConfig("s")["k"], c.k);
  }
}

TEST_F(InterfaceConf, IdentifierIsAskedOnEveryCall) {
  writeConf(R"({"s": {"k": 0, "AAAA": {"k": 1}, "BBBB": {"k": 2}}})");
  setBoard("AAAA123");
  interfaceConf conf;
  EXPECT_EQ(conf.getPlatformConfig("s")["k"], 1);
  // The object stays the same and just the device's answer changes, so an identifier kept from the
  // first call would still give 1.
  setBoard("BBBB123");
  EXPECT_EQ(conf.getPlatformConfig("s")["k"], 2);
  EXPECT_EQ(conf.getConfig("s")["k"], 2);
}

TEST_F(InterfaceConf, GetConfigAppliesOnlyTheBoardLayer) {
  writeConf(R"({"s": {"a": 0, "b": 0, "qcom": {"a": 1, "b": 1}, "BRD": {"b": 2}},
               "t": {"z": 1}})");
  setBoard("BRD001");
  interfaceConf conf;
  // Sets last_section to "t", so the check at the end can show that getConfig does not record its
  // section.
  conf.getPlatformConfig("t");
  Json::Value s = conf.getConfig("s");
  // The "qcom" value 1 must not come through, while "b" takes 2 from the board member.
  EXPECT_EQ(s["a"], 0);
  EXPECT_EQ(s["b"], 2);
  EXPECT_EQ(conf.last_section, "t");
}

TEST_F(InterfaceConf, SectionsThatAreNotObjectsComeBackUnchanged) {
  writeConf(R"({"arr": [1, {"qcom": 1}], "str": "text", "nul": null, "num": 4})");
  interfaceConf conf;
  // The array is not searched for layers, even though one of its elements has a "qcom" member.
  EXPECT_EQ(conf.getPlatformConfig("arr"), parse(R"([1, {"qcom": 1}])"));
  EXPECT_EQ(conf.getPlatformConfig("str"), "text");
  EXPECT_TRUE(conf.getPlatformConfig("nul").isNull());
  EXPECT_EQ(conf.getPlatformConfig("num"), 4);
  // An absent section compares equal to an empty text, unlike a null one, which stays null. Its
  // name is recorded in last_section all the same.
  EXPECT_EQ(conf.getPlatformConfig("absent"), "");
  EXPECT_EQ(conf.getConfig("absent"), "");
  EXPECT_EQ(conf.last_section, "absent");
}

TEST_F(InterfaceConf, UnusableFilesGiveEmptySections) {
  struct Case {
    const char* what;
    bool present;
    std::string text;
  };
  const Case kCases[] = {
      {"missing file", false, ""},
      {"empty file", true, ""},
      {"array root", true, R"([{"system": {"acm_dev": "/dev/ttyGS0"}}])"},
      {"string root", true, R"("system")"},
      {"not JSON", true, "acm_dev=/dev/ttyGS0\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.present) writeConf(c.text);
    else sim_root::removeNode(kConfPath);
    // Cleared just before construction, so the count of one below covers the constructor and the
    // three reads: the constructor's own line is the single entry, and an unusable file adds no
    // error.
    sim_log::clear();
    interfaceConf conf;
    EXPECT_EQ(conf.get_acm_port(), "");
    EXPECT_EQ(conf.getPlatformConfig("system"), "");
    EXPECT_EQ(conf.getConfig("batteryinfo"), "");
    EXPECT_TRUE(sim_log::contains("factoryInterface, interfaceConf(): init interfaceConf =" +
                                  std::string(kConfPath)));
    EXPECT_EQ(sim_log::entries().size(), 1u);
  }
}

TEST_F(InterfaceConf, AcmPortFromSystemSection) {
  struct Case {
    const char* what;
    std::string text;
    const char* port;
  };
  // The port is looked up through getPlatformConfig, so the "qcom" layer can replace it. A value
  // that is null, an object or an array gives an empty port. In the last row the cut leaves
  // incomplete JSON, yet what was read before the cut still counts.
  const Case kCases[] = {
      {"plain", R"({"system": {"acm_dev": "/dev/ttyGS1"}})", "/dev/ttyGS1"},
      {"comments", "// the serial port\n{\"system\": {/* gadget */ \"acm_dev\": \"/dev/ttyGS2\"}}\n",
       "/dev/ttyGS2"},
      {"platform layer", R"({"system": {"acm_dev": "/dev/ttyGS0", "qcom": {"acm_dev": "/dev/ttyGS3"}}})",
       "/dev/ttyGS3"},
      {"missing", R"({"system": {"other": 1}})", ""},
      {"null", R"({"system": {"acm_dev": null}})", ""},
      {"object", R"({"system": {"acm_dev": {"path": "/dev/ttyGS1"}}})", ""},
      {"array", R"({"system": {"acm_dev": ["/dev/ttyGS1"]}})", ""},
      {"system not an object", R"({"system": "/dev/ttyGS1"})", ""},
      // Reading stops at the first 0xFF byte: the later duplicate is never seen.
      {"cut at 0xFF", "{\"system\": {\"acm_dev\": \"/dev/A\"}, \"n\": \"\xFF\", "
                      "\"system\": {\"acm_dev\": \"/dev/B\"}}",
       "/dev/A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    writeConf(c.text);
    interfaceConf conf;
    EXPECT_EQ(conf.get_acm_port(), c.port);
    // The port that was returned is also kept in the object.
    EXPECT_EQ(conf.acm_port, c.port);
    EXPECT_EQ(conf.last_section, "system");
    EXPECT_EQ(conf.conf_path, kConfPath);
  }
}

TEST_F(InterfaceConf, ReplaceJsonConfNeedsTwoObjects) {
  writeConf("{}");
  interfaceConf conf;
  struct Case {
    Json::Value dst, src;
    bool ok;
    Json::Value result;
  };
  // The merge adds new members and overwrites existing ones. If either side is not an object, the
  // target must stay as it was and an error must be logged.
  const Case kCases[] = {
      {parse(R"({"a": 1, "b": 2})"), parse(R"({"b": 3, "c": {"d": 4}})"), true,
       parse(R"({"a": 1, "b": 3, "c": {"d": 4}})")},
      {parse(R"({"a": 1})"), Json::Value("text"), false, parse(R"({"a": 1})")},
      {parse(R"({"a": 1})"), parse("[1]"), false, parse(R"({"a": 1})")},
      {Json::Value("text"), parse(R"({"a": 1})"), false, Json::Value("text")},
  };
  for (const Case& c : kCases) {
    // Without this, the error of a failing row would still be found in the rows after it.
    sim_log::clear();
    Json::Value dst = c.dst;
    EXPECT_EQ(conf.replaceJsonConf(dst, c.src), c.ok);
    EXPECT_EQ(dst, c.result);
    EXPECT_EQ(sim_log::containsPart("replaceJsonConf(): replaceJsonConf error."), !c.ok);
  }
}

TEST_F(InterfaceConf, BrandPredicates) {
  struct Case {
    const char* product;  // nullptr: property unset
    bool tiboraTB, tiboraWifi;
  };
  // The first predicate wants the exact name, so "TiboraTBX" fails. The second looks for
  // lower-case "wifi" within the name, so "wifi" alone passes and "TiboraWIFI" does not.
  const Case kCases[] = {
      {"TiboraTB", true, false},     {"TiboraTB_wifi", false, true}, {"TiboraTBX", false, false},
      {"velqari_p1", false, false},  {"wifi", false, true},          {"TiboraWIFI", false, false},
      {nullptr, false, false},
  };
  // One object serves every row, so the product name has to be read at each call and not at
  // construction.
  interfaceConf conf;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.product ? c.product : "unset");
    if (c.product) sim_props::set("ro.product.name", c.product);
    else sim_props::clear("ro.product.name");
    EXPECT_EQ(conf.isTiboraTB(), c.tiboraTB);
    EXPECT_EQ(conf.isTiboraWifi(), c.tiboraWifi);
    EXPECT_TRUE(conf.isDravik());
    EXPECT_FALSE(conf.isNormal() || conf.isKestra() || conf.isTORVEL() || conf.isMR() ||
                 conf.isBXL() || conf.isBrelo());
  }
}

}  // namespace
