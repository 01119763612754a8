/*
 * Checks the text helpers against tables of inputs and exact results, from splitting and trimming
 * through number parsing to hexadecimal conversion and log dumps. The tables settle what callers
 * get at the edges: empty text, missing separators, buffers one byte short and numbers out of
 * range. Where a helper changes its argument in place, the test first copies the literal into
 * writable storage. Where log text is checked, the shared log is cleared before the call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include <string.h>

#include <string>
#include <vector>

#include "control/log_capture.h"
#include "utils/string_utils.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(SplitTest, DropsEmptyPiecesAndCutsAtEveryDelimiter) {
  struct Case {
    const char* text;
    const char* delims;
    Pieces want;
  };
  // Each character of delims cuts by itself, so ",;" splits at either one, and an empty set cuts
  // nowhere. Empty text gives no piece at all, not one empty piece.
  const Case kCases[] = {
      {",,a,,b,", ",", {"a", "b"}},
      {"a,b;c", ",;", {"a", "b", "c"}},
      {"a,b", "", {"a,b"}},
      {"", ",", {}},
      {"", "", {}},
      {",,,", ",", {}},
      {"abc", ",", {"abc"}},
      {"AT+X=1,2", "=", {"AT+X", "1,2"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(split(c.text, c.delims), c.want) << c.text;
}

TEST(RegexSplitTest, KeepsInnerEmptyPiecesButNoTrailingOne) {
  struct Case {
    const char* text;
    const char* re;
    Pieces want;
  };
  // Unlike split, these forms keep empty pieces at the front and in the middle: ",a,,b," gives
  // four pieces, and only the one after the last comma is missing. A whole match is one separator,
  // so "22" cuts once.
  const Case kCases[] = {
      {",a,,b,", ",", {"", "a", "", "b"}},
      {"abc", ",", {"abc"}},
      {"", ",", {}},
      {"a1b22c", "[0-9]+", {"a", "b", "c"}},
      {"k = v", "\\s*=\\s*", {"k", "v"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(s_split(c.text, c.re), c.want) << c.text;
    EXPECT_EQ(c_split(c.text, c.re), c.want) << c.text;
  }
}

TEST(RegexSplitTest, WideFormsMatchNarrowOnes) {
  const std::vector<std::wstring> want = {L"", L"a", L"", L"b"};
  EXPECT_EQ(ws_split(L",a,,b,", L","), want);
  EXPECT_EQ(wc_split(L",a,,b,", L","), want);
  EXPECT_TRUE(wc_split(L"", L",").empty());
}

TEST(RegexSplitTest, BadExpressionGivesNoPieceInsteadOfThrowing) {
  sim_log::clear();
  std::vector<std::string> out;
  // The group is never closed, so the expression is invalid; the caller sees just an empty vector,
  // and the reason is found in the log.
  EXPECT_NO_THROW(out = s_split("a(b", "("));
  EXPECT_TRUE(out.empty());
  EXPECT_NO_THROW(out = c_split("a[b", "["));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(sim_log::containsPart("bad expression"));
  // Each form logs under its own name.
  EXPECT_TRUE(sim_log::containsPart(",s_split(): bad expression"));
  EXPECT_TRUE(sim_log::containsPart(",c_split(): bad expression"));
}

TEST(TrimTest, CharFormCutsBlanksTabsNewlinesButNotCarriageReturn) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case kCases[] = {
      {"  ab \t\n", "ab"}, {"ab\r\n", "ab\r"}, {"\t\n ", ""},
      {"", ""},            {"a b", "a b"},     {"\rab", "\rab"},
  };
  for (const Case& c : kCases) {
    char buf[32];
    strcpy(buf, c.text);
    const char* got = trim(buf);
    EXPECT_STREQ(got, c.want) << c.text;
    // The result points into the caller's buffer, past the leading blanks, so it lives as long as
    // that buffer and must not be freed by itself.
    EXPECT_GE(got, buf);
    EXPECT_LE(got, buf + strlen(c.text));
  }
}

TEST(TrimTest, StringFormTrimsInPlace) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case kCases[] = {
      {" \tab c\n ", "ab c"}, {"\n\t ", ""}, {"", ""}, {"x", "x"}, {"ab\r", "ab\r"},
  };
  for (const Case& c : kCases) {
    std::string s = c.text;
    trim(s);
    EXPECT_EQ(s, c.want) << c.text;
  }
}

TEST(EraseAllTest, ErasesOccurrencesFormedByAnErasure) {
  struct Case {
    const char* text;
    const char* sub;
    const char* want;
  };
  // In "aabb" erasing the inner "ab" leaves another "ab", which must go too. An empty sub needs
  // its own exit, since it is found at every position and erasing it would never end.
  const Case kCases[] = {
      {"aabb", "ab", ""},   {"xaabby", "ab", "xy"}, {"abc", "", "abc"},
      {"abc", "d", "abc"}, {"\r\nok\r\n", "\r\n", "ok"},
  };
  for (const Case& c : kCases) {
    std::string s = c.text;
    std::string sub = c.sub;
    string_eraseALL(s, sub);
    EXPECT_EQ(s, c.want) << c.text;
  }
}

TEST(CheckInfoTest, EmptyBecomesNull) {
  // The replacement is the text "null", not a null pointer.
  EXPECT_EQ(check_info(""), "null");
  EXPECT_EQ(check_info("v1"), "v1");
}

TEST(ParseValueTest, SplitsAtFirstSeparatorWithinRooms) {
  struct Case {
    const char* src;
    char sep;
    int keyRoom;
    int valueRoom;
    int want;
    const char* key;
    const char* value;
  };
  // Both rooms include the terminator: "cd" fits in 3 but not in 2, and an empty value still needs
  // 1. An empty key is refused, an empty value is not.
  const Case kCases[] = {
      {"name=", '=', 8, 1, 0, "name", ""},
      {"name=", '=', 8, 0, -1, nullptr, nullptr},
      {"=v", '=', 8, 8, -1, nullptr, nullptr},
      {"ab:cd", ':', 3, 3, 0, "ab", "cd"},
      {"ab:cd", ':', 2, 3, -1, nullptr, nullptr},  // key needs room for its terminator
      {"ab:cd", ':', 3, 2, -1, nullptr, nullptr},
      {"abcd", ':', 8, 8, -1, nullptr, nullptr},
      {"a:b:c", ':', 8, 8, 0, "a", "b:c"},
      {"a:b", '\0', 8, 8, -1, nullptr, nullptr},
  };
  for (const Case& c : kCases) {
    // Both functions must agree, so every case runs through each of them.
    for (auto parse : {&parse_value, &parse_nv_by_indicator}) {
      char key[16] = "untouched";
      char value[16] = "untouched";
      ASSERT_EQ(parse(c.src, c.sep, key, c.keyRoom, value, c.valueRoom), c.want) << c.src;
      // After a failure the buffers are not compared, so their content is left open.
      if (c.want == 0) {
        EXPECT_STREQ(key, c.key) << c.src;
        EXPECT_STREQ(value, c.value) << c.src;
      }
    }
  }
  char key[4];
  char value[4];
  EXPECT_EQ(parse_value(nullptr, '=', key, 4, value, 4), -1);
  EXPECT_EQ(parse_value("a=b", '=', nullptr, 4, value, 4), -1);
  EXPECT_EQ(parse_value("a=b", '=', key, 4, nullptr, 4), -1);
}

TEST(DeviceIndexTest, ReadsNumberAfterPrefixLength) {
  struct Case {
    const char* name;
    const char* prefix;
    int want;
    int index;
  };
  // The number is read at the offset given by the prefix length, and text without digits there
  // yields 0 with success, so "ttyGSx" looks the same as "ttyGS0". For "xy7" with "y" the offset
  // is 1 and "y7" reads as 0.
  const Case kCases[] = {
      {"ttyGS0", "ttyGS", 0, 0},
      {"ttyGS12", "ttyGS", 0, 12},
      {"ttyGSx", "ttyGS", 0, 0},
      {"abc", "xyz", -1, -1},
      {"", "tty", -1, -1},
      {"tty1", "", -1, -1},
      {"t1", "ttyGS", 0, 0},  // prefix longer than the name
      {"xy7", "y", 0, 0},     // only the prefix's length counts, not where it was found
  };
  for (const Case& c : kCases) {
    char name[16];
    strcpy(name, c.name);
    int index = -1;
    EXPECT_EQ(get_device_index(name, c.prefix, &index), c.want) << c.name;
    if (c.want == 0) { EXPECT_EQ(index, c.index) << c.name; }
  }
  int index = 0;
  EXPECT_EQ(get_device_index(nullptr, "a", &index), -1);
}

TEST(NumberTest, BaseComesFromTheText) {
  struct Case {
    const char* text;
    long want;
  };
  // A leading 0x selects base 16 and a leading 0 base 8, so "010" is 8. Reading stops at the first
  // foreign character, and text without digits gives 0, which cannot be told from a real zero.
  const Case kCases[] = {
      {"10", 10}, {"0x1F", 31}, {"0X1f", 31}, {"010", 8}, {"-5", -5},
      {"12ab", 12}, {"abc", 0}, {"", 0},    {"0", 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(string_to_long(c.text), c.want) << c.text;
    EXPECT_EQ(string_to_long(std::string(c.text)), c.want) << c.text;
  }
  EXPECT_EQ(string_to_ulong("0xFFFFFFFF"), 0xFFFFFFFFul);
  EXPECT_EQ(string_to_ulong(std::string("017")), 15ul);
  EXPECT_EQ(string_to_ulong("zz"), 0ul);
  EXPECT_EQ(string_to_long(static_cast<const char*>(nullptr)), 0);
}

TEST(DecimalTest, ClampsNeverThrowsAndHonoursWholeText) {
  struct Case {
    const char* text;
    bool whole;
    std::optional<long> want;
  };
  // The whole flag refuses trailing text but allows trailing white space. Numbers beyond the
  // limits are clamped and do not count as failures, while missing digits do. The base is fixed at
  // ten, so "0x10" stops at the x and gives 0.
  const Case kCases[] = {
      {"42", false, 42},
      {"  -7abc", false, -7},
      {"-7abc", true, std::nullopt},
      {"12 \r\n", true, 12},
      {"+3", true, 3},
      {"abc", false, std::nullopt},
      {"", false, std::nullopt},
      {"-", false, std::nullopt},
      {"999999999999999999999999999", false, 1000},
      {"-999999999999999999999999999", false, -1000},
      {"0x10", false, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(parse_decimal(c.text, -1000, 1000, c.whole), c.want) << c.text;
  }
  EXPECT_EQ(parse_decimal(static_cast<const char*>(nullptr), 0, 1), std::nullopt);
  // The string holds 5, a zero byte and 9. Its full length counts, so what follows the zero byte
  // is trailing text and is refused.
  EXPECT_EQ(parse_decimal(std::string("5\0" "9", 3), 0, 100, true), std::nullopt);
  // The value would fit a 64-bit long, so the clamp has to use the limits of int.
  EXPECT_EQ(parse_int("99999999999"), INT_MAX);
  EXPECT_EQ(parse_int("-99999999999"), INT_MIN);
}

TEST(RangeTest, BoundsAreInclusive) {
  EXPECT_TRUE(inside_int(1, 1, 3));
  EXPECT_TRUE(inside_int(3, 1, 3));
  EXPECT_FALSE(inside_int(4, 1, 3));
  EXPECT_FALSE(inside_int(0, 1, 3));
  // Equal bounds form a range of one value, which still contains that value.
  EXPECT_TRUE(inside_float(0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(inside_float(0.51f, 0.0f, 0.5f));
  EXPECT_TRUE(inside_long(-2, -2, 0));
  EXPECT_FALSE(inside_long(1, -2, 0));
}

TEST(CaseTest, ConvertsOnlyAsciiLettersWithinLength) {
  struct Case {
    const char* text;
    int len;
    const char* lower;
    const char* upper;
  };
  // The characters @ [ ` { stand directly beside the letter ranges and would change if a bound
  // were off by one. The byte 0xC4 is not ASCII and must stay as well.
  const Case kCases[] = {
      {"AbC1-z", 6, "abc1-z", "ABC1-Z"},
      {"AbCd", 2, "abCd", "ABCd"},
      {"AbCd", 0, "AbCd", "AbCd"},
      {"Ab", 10, "ab", "AB"},  // stops at the terminator
      {"\xc4@[`{", 5, "\xc4@[`{", "\xc4@[`{"},
  };
  for (const Case& c : kCases) {
    char buf[16];
    strcpy(buf, c.text);
    string_to_lower(buf, c.len);
    EXPECT_STREQ(buf, c.lower);
    // Filled again because the lower-case call has changed the buffer.
    strcpy(buf, c.text);
    string_to_upper(buf, c.len);
    EXPECT_STREQ(buf, c.upper);
  }
  std::string s = "MiXed 9";
  string_to_lower(s);
  EXPECT_EQ(s, "mixed 9");
  string_to_upper(s);
  EXPECT_EQ(s, "MIXED 9");
}

TEST(HexTest, CharValues) {
  struct Case {
    char c;
    int want;
  };
  // A bad digit gives 255, which is -1 stored in an unsigned byte; the log shows it as -1.
  const Case kCases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15},
                         {'A', 10}, {'F', 15}, {'g', 255}, {' ', 255}};
  for (const Case& c : kCases) EXPECT_EQ(hexCharToValue(c.c), c.want) << c.c;
  sim_log::clear();
  hexCharToValue('z');
  EXPECT_TRUE(sim_log::containsPart("err result = -1"));
}

TEST(HexTest, StringToBytes) {
  struct Case {
    const char* hex;
    std::vector<uint8_t> want;
  };
  // Bad digits are not rejected but mixed in as 0xFF: "0g" gives 0xFF, and in "x5" the upper half
  // shifts out and leaves 0xF5.
  const Case kCases[] = {
      {"1A", {0x1A}},
      {"1a2b3", {0x1A, 0x2B}},  // trailing odd digit ignored
      {"0g", {0xFF}},
      {"x5", {0xF5}},
      {"", {}},
      {"00ff", {0x00, 0xFF}},
  };
  for (const Case& c : kCases) EXPECT_EQ(hexStringToVec(c.hex), c.want) << c.hex;
}

TEST(HexTest, StringToTextStopsAtZeroByte) {
  EXPECT_EQ(hexStringToString("414243"), "ABC");
  // The bytes are 41 00 42, and the zero ends the text before the B.
  EXPECT_EQ(hexStringToString("410042"), "A");
  EXPECT_EQ(hexStringToString(""), "");
}

TEST(HexTest, ByteArrayGroupsOfThree) {
  struct Case {
    const char* hex;
    std::vector<uint8_t> want;
  };
  // Each group takes two digits and skips one character, whatever it is; the last group may lack
  // that character. For "ab" the digit values are 49 and 50; shifting the first by four bits and
  // adding the second leaves 0x32 in the low byte.
  const Case kCases[] = {
      {"AB:CD:EF", {0xAB, 0xCD, 0xEF}},
      {"AB:CD:", {0xAB, 0xCD}},
      {"AB:C", {0xAB}},  // a group cut before its second digit yields nothing
      {"12", {0x12}},
      {"", {}},
      {"ab", {0x32}},  // lower case is not hexadecimal here: 'a'-'0' = 49
      {"0F-10 7A", {0x0F, 0x10, 0x7A}},
  };
  for (const Case& c : kCases) {
    unsigned char out[8] = {0};
    char buf[32];
    strcpy(buf, c.hex);
    const int n = hex2bytearray(buf, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + (n > 0 ? n : 0)), c.want) << c.hex;
  }
}

TEST(HexTest, BoundedByteArrayStopsAtCapacity) {
  // The third byte is a marker just past the stated capacity of 2 and must keep its value.
  unsigned char out[3] = {0, 0, 0x55};
  EXPECT_EQ(hex2bytearray("01:02:03:04", out, 2), 2);
  EXPECT_EQ(out[0], 0x01);
  EXPECT_EQ(out[1], 0x02);
  EXPECT_EQ(out[2], 0x55);
}

TEST(HexTest, ByteArrayToDigits) {
  struct Case {
    std::vector<uint8_t> src;
    int srcLen;
    int offset;
    int count;
    int dstLen;
    bool swap;
    int want;
    const char* text;
  };
  // Each source byte becomes two digits, so 2 bytes need a dstLen of 4, and offset plus count must
  // stay within srcLen; otherwise the result is -1. Swapping exchanges the two digits of a byte
  // but keeps the byte order: 01 F0 becomes "100f".
  const Case kCases[] = {
      {{0xAB}, 1, 0, 1, 2, false, 0, "ab"},
      {{0xAB}, 1, 0, 1, 2, true, 0, "ba"},
      {{0x01, 0xF0, 0x3C}, 3, 1, 2, 4, false, 0, "f03c"},
      {{0x01, 0xF0}, 2, 0, 2, 4, true, 0, "100f"},
      {{0x01}, 1, 0, 2, 4, false, -1, ""},
      {{0x01, 0x02}, 2, 0, 2, 3, false, -1, ""},
      {{0x01}, 1, 0, 0, 0, false, 0, ""},
  };
  for (const Case& c : kCases) {
    std::vector<char> src(c.src.begin(), c.src.end());
    char dst[16];
    // The filler makes a terminator or an extra digit written after the expected text visible.
    memset(dst, '#', sizeof(dst));
    EXPECT_EQ(charArray_to_hexArray(src.data(), c.srcLen, c.offset, c.count, dst, c.dstLen, c.swap),
              c.want);
    const size_t n = strlen(c.text);
    EXPECT_EQ(std::string(dst, n), c.text);
    EXPECT_EQ(dst[n], '#');  // no terminator written
  }
}

TEST(DumpTest, DiagCommandAndNvData) {
  sim_log::clear();
  // Bytes are printed without a leading zero, so 0x0B appears as "b".
  unsigned char cmd[] = {0x4B, 0x0B, 0x00, 0xFF};
  print_diag_cmd(cmd, 4);
  EXPECT_TRUE(sim_log::containsPart("cmd:4b b 0 ff "));
  // 0x80 is negative where char is signed; it must still print as 0x80 and not with the sign bits
  // spread in front.
  const char data[] = {0x01, static_cast<char>(0x80), 0x00};
  print_nv_data(453, data, 3);
  EXPECT_TRUE(sim_log::containsPart("NV addr:453,size:3,data:0x1,0x80,0x0,"));
}

}  // namespace
