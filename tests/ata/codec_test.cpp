// The line codec, the reply builder and the list form of messages.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ata/ataFactoryComm.h"
#include "ata/ata_msg.h"
#include "control/log_capture.h"


namespace {

// One line and the message expected after it. For a row with ok false, sub and msg repeat the
// starting values "unset" and "before", which is how the test proves that a refused line leaves
// them alone.
struct LineCase {
  const char* line;
  bool ok;
  const char* sub;  // expected sub (the message starts with sub "unset")
  const char* msg;
  uint8_t special;
};

// Both the classification test and the member-form test walk this table, so a new row is checked
// against both. Reading two rows: "AT+MODE AT+QUERY=x" is a reconfig line, so both "AT+" go and
// "MODE QUERY=x" stays; in "AT+QUERY=a,AT+RUNCASE=b" the runcase kind wins and only "AT+RUNCASE="
// is cut out, which leaves "AT+QUERY=a,b".
const LineCase kLines[] = {
    {"AT+QUERY=Dev_Name\r\n", true, "query", "Dev_Name", 0},
    {"AT+query=Dev_Name\r\n", true, "query", "Dev_Name", 0},
    // Only the two written forms of the prefix are removed, exactly as
    // written: other spellings are classified but kept whole.
    {"at+query=Dev_Name\r\n", true, "query", "at+query=Dev_Name", 0},
    {"At+Query=Dev_Name", true, "query", "At+Query=Dev_Name", 0},
    {"AT+CTRL=led,red\r\n", true, "ctrl", "led,red", 0},
    {"AT+ctrl=led,red", true, "ctrl", "led,red", 0},
    {"at+ctrl=led,red", true, "ctrl", "at+ctrl=led,red", 0},
    {"AT+MODE=2\r\n", true, "reconfig", "MODE=2", 0},
    {"AT+RUNCASE=KEY_TEST\r\n", true, "runcase", "KEY_TEST", 0},
    {"AT+RunCase=KEY_TEST", true, "runcase", "AT+RunCase=KEY_TEST", 0},
    {"xAT+ runcase", true, "runcase", "xAT+ runcase", 0},
    {"AT+CLEAR\r\n", true, "clear", "", 0},
    {"AT+clear", true, "clear", "", 0},
    // The earlier row wins.
    {"AT+MODE AT+QUERY=x", true, "reconfig", "MODE QUERY=x", 0},
    {"AT+QUERY=a,AT+RUNCASE=b", true, "runcase", "AT+QUERY=a,b", 0},
    // Line breaks and tabs are dropped from the text, but the kinds are
    // tested on the line as received; the removal is one pass.
    {"AT+QUERY=a\tb\r\n", true, "query", "ab", 0},
    {"AT+QUE\tRY=\rab\n", true, "special_cmd", "AT+QUERY=ab", 1},
    {"AT+QUERY=AT+QUERY=x", true, "query", "x", 0},
    {"AAT+QUERY=QUERY=x", true, "query", "AQUERY=x", 0},
    {"AT+CSQ\r\n", true, "special_cmd", "AT+CSQ", 1},
    {"ATD123;", true, "special_cmd", "ATD123;", 1},
    {"atd123;", true, "special_cmd", "atd123;", 1},
    {"ATE0\r\n", true, "special_cmd", "ATE0", 1},
    {"AT^X", true, "special_cmd", "AT^X", 1},
    {"at$q", true, "special_cmd", "at$q", 1},
    // Not AT lines: the message keeps its fields.
    {"hello", false, "unset", "before", 0},
    {"AT", false, "unset", "before", 0},
    {" ATD1", false, "unset", "before", 0},
    {"", false, "unset", "before", 0},
};

// A fresh message per row keeps one row's result from hiding a field the next row fails to set.
// fromAtLine must be 1 for refused lines too, so it tells where the message came from and not
// whether the line was understood.
TEST(AtLineCodec, ClassifiesLinesByKind) {
  for (const LineCase& c : kLines) {
    ata_msg_t m;
    m.sub = "unset";
    m.msg = "before";
    EXPECT_EQ(c.ok, ATA_format_cmd_string(m, c.line)) << c.line;
    EXPECT_EQ(c.sub, m.sub) << c.line;
    EXPECT_EQ(c.msg, m.msg) << c.line;
    EXPECT_EQ(c.special, m.special) << c.line;
    EXPECT_EQ(1, m.fromAtLine) << c.line;
  }
}

TEST(AtLineCodec, StopsAtTheFirstNulByte) {
  ata_msg_t m;
  // The explicit length is needed: built from the literal alone, the string would end at the NUL
  // and the test would prove nothing. 9 characters of prefix, "ab", the NUL and the 9 of
  // "AT+CTRL=x" make 21.
  std::string line("AT+QUERY=ab\0AT+CTRL=x", 21);
  EXPECT_TRUE(ATA_format_cmd_string(m, line));
  EXPECT_EQ("query", m.sub);
  EXPECT_EQ("ab", m.msg);
}

// The first log line carries the text as received, line break included, while the second shows the
// stored sub and msg after cleaning, with two blanks between them.
TEST(AtLineCodec, LogsTheLineAndItsKind) {
  sim_log::clear();
  ata_msg_t m;
  ASSERT_TRUE(ATA_format_cmd_string(m, "AT+QUERY=Dev_Name\r\n"));
  EXPECT_TRUE(sim_log::logged("", "msg AT+QUERY=Dev_Name\r\n"));
  EXPECT_TRUE(sim_log::logged("", "msg = query  Dev_Name"));

  sim_log::clear();
  ata_msg_t n;
  EXPECT_FALSE(ATA_format_cmd_string(n, "hello"));
  EXPECT_TRUE(sim_log::logged("", "Directive undefined."));

  // A special line is accepted without the kind line.
  sim_log::clear();
  ata_msg_t s;
  EXPECT_TRUE(ATA_format_cmd_string(s, "AT+CSQ"));
  // Searching for the bare fragment catches a kind line whatever sub and text it would carry.
  EXPECT_FALSE(sim_log::containsPart("msg = "));
}

// Both messages start from the same sub, so rows that are refused compare equal only if neither
// form touches it. This test checks agreement alone; whether the shared result is right is left to
// ClassifiesLinesByKind.
TEST(AtLineCodec, MemberFormsMatchTheFreeFunctions) {
  for (const LineCase& c : kLines) {
    ata_msg_t a, b;
    a.sub = b.sub = "unset";
    EXPECT_EQ(ATA_format_cmd_string(a, c.line), ataFactoryComm::format_cmd_string(b, c.line));
    EXPECT_EQ(a.sub, b.sub);
    EXPECT_EQ(a.msg, b.msg);
    EXPECT_EQ(a.special, b.special);
  }
}

// msg and reply are std::string because one row holds NUL padding: as a C string "SN1\0\0\0" would
// shrink from 6 characters to 3 and the padding would go untested.
struct ReplyCase {
  const char* sub;
  int32_t result;
  std::string msg;
  uint8_t special;
  bool ok;
  std::string reply;  // expected reply; the caller starts from "untouched"
};

// The rules behind the rows: a query with result 0 answers with its own text, even an empty one;
// any other known sub answers pass for 0 and fail for 1 or -1. An unknown sub still gets the fail
// text but returns false, and subs are compared with case, so "Query" is unknown. special is
// decided before sub, as the last row shows with an otherwise good query.
const ReplyCase kReplies[] = {
    {"query", 0, "42", 0, true, "42"},
    {"query", 1, "42", 0, true, "\r\nfail\r\n"},
    {"query", 0, "", 0, true, ""},
    // Product fields go out whole, NUL padding included.
    {"query", 0, std::string("SN1\0\0\0", 6), 0, true, std::string("SN1\0\0\0", 6)},
    {"ctrl", -1, "", 0, true, "\r\nfail\r\n"},
    {"ctrl", 0, "", 0, true, "\r\npass\r\n"},
    {"runcase", 0, "x", 0, true, "\r\npass\r\n"},
    {"runcase", 1, "x", 0, true, "\r\nfail\r\n"},
    {"reconfig", 0, "", 0, true, "\r\npass\r\n"},
    {"clear", 0, "", 0, true, "\r\npass\r\n"},
    {"Query", 0, "42", 0, false, "\r\nfail\r\n"},
    {"stat", 0, "", 0, false, "\r\nfail\r\n"},
    {"special_cmd", 0, "AT+CSQ", 0, false, "\r\nfail\r\n"},
    {"", 1, "", 0, false, "\r\nfail\r\n"},
    // A special message has no reply of this service.
    {"special_cmd", 0, "AT+CSQ", 1, false, "untouched"},
    {"query", 0, "42", 1, false, "untouched"},
};

TEST(AtReplyBuilder, BuildsTheSerialReply) {
  for (const ReplyCase& c : kReplies) {
    ata_msg_t m;
    m.sub = c.sub;
    m.result = c.result;
    m.msg = c.msg;
    m.special = c.special;
    // A non-empty start value tells a reply that was set to empty (query, 0, "") from one that was
    // never written (special rows).
    std::string reply = "untouched";
    EXPECT_EQ(c.ok, ATA_result_process(&m, reply)) << c.sub << "/" << c.result;
    EXPECT_EQ(c.reply, reply) << c.sub << "/" << c.result;
    std::string member = "untouched";
    EXPECT_EQ(c.ok, ataFactoryComm::result_process(&m, member));
    EXPECT_EQ(reply, member);
  }
}

// The return values are ignored here because the table test covers them.
TEST(AtReplyBuilder, LogsWhyThereIsNoReply) {
  sim_log::clear();
  ata_msg_t m;
  m.sub = "stat";
  std::string reply;
  ATA_result_process(&m, reply);
  EXPECT_TRUE(sim_log::logged("", "Undefined instruction."));
  EXPECT_TRUE(sim_log::logged("", "The return result type is unknown."));

  sim_log::clear();
  // sub is still the unknown "stat", so the different log line shows that special is looked at
  // first.
  m.special = 1;
  ATA_result_process(&m, reply);
  EXPECT_TRUE(sim_log::logged("", "not factoryInterface cmd,so return false."));
}

// The text comes from outside and may hold percent signs. Used as a printf format, "%s" and "%n"
// would read and write through arguments that do not exist, so it has to come out character for
// character.
TEST(AtReplyBuilder, NeverUsesTheReplyAsAFormat) {
  ata_msg_t m;
  m.sub = "query";
  m.result = 0;
  m.msg = "%s%s%n%s";
  std::string reply;
  EXPECT_TRUE(ATA_result_process(&m, reply));
  EXPECT_EQ("%s%s%n%s", reply);
}

// A bare "AT" fails because each prefix has three characters. This check is stricter than the line
// codec, which takes "atd123;" as a special line although "at+x" is refused here.
TEST(AtPrefix, IsAtCmdComparesCaseSensitively) {
  const struct {
    const char* text;
    bool at;
  } cases[] = {{"ATE0", true}, {"AT+QUERY", true}, {"AT*", true},  {"AT@x", true},
               {"ATD1", true}, {"AT$", true},      {"AT^", true},  {"at+x", false},
               {"AT", false},  {"", false},        {"XAT+", false}, {"AT#", false}};
  for (const auto& c : cases) EXPECT_EQ(c.at, ataFactoryComm::isAtCmd(c.text)) << c.text;
}

// Vector equality compares length and order as well, so adding, dropping or moving a prefix fails
// here.
TEST(AtPrefix, ListHoldsTheSevenPrefixesInOrder) {
  const std::vector<std::string> expected = {"AT+", "AT*", "AT@", "ATD", "ATE", "AT$", "AT^"};
  EXPECT_EQ(expected, at_cmd_prefix);
  EXPECT_EQ("com.factory.velqari", velqari_pkg);
}

// Erasing repeats until no prefix is left, unlike the single pass of the line codec:
// "AAT+T+Dev_Name" loses the inner "AT+", the remains join to "AT+Dev_Name", and a second round
// gives "Dev_Name".
TEST(AtMessageForms, QueryAndControlFormsEraseEveryPrefix) {
  ata_msg_t m;
  m.msg = "AAT+T+Dev_Name";
  toQueryCmd(&m);
  EXPECT_EQ("query", m.sub);
  EXPECT_EQ("Dev_Name", m.msg);

  ata_msg_t t;
  // The form that takes the text as an argument stores it as given, prefix included.
  toQueryCmd(&t, "AT+VERSION");
  EXPECT_EQ("query", t.sub);
  EXPECT_EQ("AT+VERSION", t.msg);

  ata_msg_t c;
  c.msg = "AT+led,AT+red";
  toCtrCmd(&c);
  EXPECT_EQ("ctrl", c.sub);
  EXPECT_EQ("led,red", c.msg);
}

TEST(AtMessageList, AddToListJoinsKeyAndValue) {
  std::vector<std::string> list;
  ataFactoryComm::addToList(list, "cmd:", 5);
  // An empty text adds no item, so five calls leave four entries.
  ataFactoryComm::addToList(list, "msg:", std::string());
  ataFactoryComm::addToList(list, "msg:", std::string("VERSION"));
  ataFactoryComm::addToList(list, "result:", -3);
  // The smallest int has no positive counterpart, so a conversion that negates first would break
  // on it.
  ataFactoryComm::addToList(list, "cmd:", INT_MIN);
  const std::vector<std::string> expected = {"cmd:5", "msg:VERSION", "result:-3",
                                             "cmd:-2147483648"};
  EXPECT_EQ(expected, list);
}

TEST(AtMessageList, ListToMsgFillsTheNamedFields) {
  std::vector<std::string> list = {"cmd:5", "subcmd:query", "msg:VERSION", "result:0",
                                   "pkg:com.x"};
  ata_msg_t m;
  // No item names relayA. The 7 must survive, since listToMsg fills fields into an existing
  // message and does not reset the others.
  m.relayA = 7;
  ataFactoryComm::listToMsg(&list, &m);
  EXPECT_EQ(5, m.cmd);
  EXPECT_EQ("query", m.sub);
  EXPECT_EQ("VERSION", m.msg);
  EXPECT_EQ(0, m.result);
  EXPECT_EQ("com.x", m.pkg);
  EXPECT_EQ(7, m.relayA);
}

// Digits are read up to the first other character ("12abc" gives 12), a text without digits gives
// 0, and values beyond int are clamped to its limits.
TEST(AtMessageList, ListToMsgReadsNumbersWithoutFailing) {
  const struct {
    const char* item;
    int32_t cmd;
  } cases[] = {
      {"cmd:12abc", 12},        {"cmd: -4", -4},          {"cmd:abc", 0},
      {"cmd:", 0},              {"cmd:99999999999", INT_MAX}, {"cmd:-99999999999", INT_MIN},
      {"cmd:+7", 7},
  };
  for (const auto& c : cases) {
    std::vector<std::string> list = {c.item};
    ata_msg_t m;
    // A start value other than 0 shows that "cmd:" and "cmd:abc" really write 0.
    m.cmd = 123;
    ataFactoryComm::listToMsg(&list, &m);
    EXPECT_EQ(c.cmd, m.cmd) << c.item;
  }
  // The first item has no digits, yet the loop goes on to the second, which is clamped.
  std::vector<std::string> bad = {"result:x", "result:77777777777"};
  ata_msg_t m;
  ataFactoryComm::listToMsg(&bad, &m);
  EXPECT_EQ(INT_MAX, m.result);
}

// "subcmd:" contains "cmd:", so the longer key has to be ruled out before cmd is set; the 9 proves
// it.
TEST(AtMessageList, KeysAreFoundAnywhereButReadAtTheirFixedPlace) {
  // "subcmd:" never sets cmd; a later item overwrites; unknown items are skipped.
  std::vector<std::string> list = {"subcmd:ctrl", "xmsg:ab", "other", "msg:second"};
  ata_msg_t m;
  m.cmd = 9;
  ataFactoryComm::listToMsg(&list, &m);
  EXPECT_EQ(9, m.cmd);
  EXPECT_EQ("ctrl", m.sub);
  EXPECT_EQ("second", m.msg);

  // The key is found at index 1, but the value is read from index 4, the length of "msg:", so the
  // colon stays in front: ":ab".
  std::vector<std::string> shifted = {"xmsg:ab"};
  ata_msg_t n;
  ataFactoryComm::listToMsg(&shifted, &n);
  EXPECT_EQ(":ab", n.msg);
}

TEST(AtMessageList, LogsEachItem) {
  sim_log::clear();
  std::vector<std::string> list = {"cmd:1", "msg:x"};
  ata_msg_t m;
  ataFactoryComm::listToMsg(&list, &m);
  EXPECT_TRUE(sim_log::logged("", "list.size:2"));
  EXPECT_TRUE(sim_log::logged("", "listToMsg:cmd:1"));
  EXPECT_TRUE(sim_log::logged("", "listToMsg:msg:x"));
}

}  // namespace
