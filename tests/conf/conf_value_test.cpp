#include "conf/conf_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "support/json_text.h"

namespace {

using test_json::parse;

const Json::Value kSection = parse(R"({
  "str": "abc", "empty": "", "int": 42, "neg": -7, "real": 3.0, "frac": 2.5,
  "big": 9223372036854775807, "huge": 18446744073709551615, "t": true, "f": false,
  "zero": 0, "one": 1, "two": 2, "nul": null, "arr": [1, 2], "obj": {"k": 1},
  "dec": "123", "hex": "0x1F", "nhex": "-0x10", "sp": " 5", "junk": "12ab",
  "bare0x": "0x", "ttext": "true", "ftext": "false", "yes": "yes", "min": "-9223372036854775808",
  "over": "9223372036854775808"
})");

TEST(ConfValue, TextReadsScalars) {
  struct Case {
    const char* key;
    std::optional<std::string> value;
  };
  // Numbers and booleans are turned into text, while null, arrays and objects are not. An empty
  // string is a value of its own and differs from a missing key.
  const Case kCases[] = {
      {"str", "abc"},   {"empty", ""},   {"int", "42"},         {"neg", "-7"},
      {"t", "true"},    {"f", "false"},  {"nul", std::nullopt}, {"arr", std::nullopt},
      {"obj", std::nullopt}, {"missing", std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(conf::text(kSection, c.key), c.value) << c.key;
}

TEST(ConfValue, NumberAcceptsIntegersOnly) {
  struct Case {
    const char* key;
    std::optional<long> value;
  };
  // A real counts when it has no fraction, so 3.0 gives 3 and 2.5 nothing. Text must be a whole
  // decimal or hexadecimal number without leading blanks or trailing letters: "-0x10" gives -16.
  // The limits are those of a 64-bit long: -9223372036854775808 still fits, while
  // 9223372036854775808 is one too large and must not be clamped.
  const Case kCases[] = {
      {"int", 42},     {"neg", -7},      {"real", 3},           {"frac", std::nullopt},
      {"big", 9223372036854775807L},     {"huge", std::nullopt}, {"dec", 123},
      {"hex", 31},     {"nhex", -16},    {"sp", std::nullopt},  {"junk", std::nullopt},
      {"bare0x", std::nullopt},          {"empty", std::nullopt}, {"min", LONG_MIN},
      {"over", std::nullopt},            {"t", std::nullopt},   {"nul", std::nullopt},
      {"arr", std::nullopt},             {"obj", std::nullopt}, {"missing", std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(conf::number(kSection, c.key), c.value) << c.key;
}

TEST(ConfValue, BooleanAcceptsBoolsZeroOneAndTheirTexts) {
  struct Case {
    const char* key;
    std::optional<bool> value;
  };
  // 2 is refused, not taken as true in the C manner, and so is the text "yes".
  const Case kCases[] = {
      {"t", true},           {"f", false},          {"zero", false},       {"one", true},
      {"ttext", true},       {"ftext", false},      {"two", std::nullopt}, {"yes", std::nullopt},
      {"dec", std::nullopt}, {"nul", std::nullopt}, {"obj", std::nullopt}, {"missing", std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(conf::boolean(kSection, c.key), c.value) << c.key;
}

TEST(ConfValue, ContainersByType) {
  // ASSERT guards the dereference on the next line.
  ASSERT_NE(conf::array(kSection, "arr"), nullptr);
  EXPECT_EQ(conf::array(kSection, "arr")->size(), 2u);
  EXPECT_EQ(conf::array(kSection, "obj"), nullptr);
  ASSERT_NE(conf::object(kSection, "obj"), nullptr);
  EXPECT_TRUE(conf::object(kSection, "obj")->isMember("k"));
  EXPECT_EQ(conf::object(kSection, "arr"), nullptr);
  EXPECT_EQ(conf::object(kSection, "str"), nullptr);
  // A member that is null reads as missing, while one holding 0 is present.
  EXPECT_EQ(conf::member(kSection, "nul"), nullptr);
  ASSERT_NE(conf::member(kSection, "zero"), nullptr);
}

// A section that is absent or not an object reads as holding no keys; jsoncpp
// would throw on these.
TEST(ConfValue, NonObjectSectionHasNoKeys) {
  const Json::Value kSections[] = {Json::Value(), Json::Value(""), Json::Value(5),
                                   parse("[1, 2, 3]"), Json::Value(true)};
  for (const Json::Value& section : kSections) {
    // On the array section "0" must not be taken as an index.
    EXPECT_EQ(conf::member(section, "0"), nullptr);
    EXPECT_EQ(conf::text(section, "k"), std::nullopt);
    EXPECT_EQ(conf::number(section, "k"), std::nullopt);
    EXPECT_EQ(conf::boolean(section, "k"), std::nullopt);
    EXPECT_EQ(conf::array(section, "k"), nullptr);
    EXPECT_EQ(conf::object(section, "k"), nullptr);
  }
}

}  // namespace
