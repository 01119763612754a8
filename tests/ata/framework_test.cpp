// The AT handler framework: word matching, build modes, argument rules and
// what a dispatch leaves in the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ata/ata_base.h"
#include "ata/ata_comm_base.h"
#include "control/property_control.h"
#include "control/log_capture.h"


namespace {

// A table that records what its handlers were given.
template <typename Base>
class RecordingTable : public Base {
 public:
  // The handler copies word, answer and reply because it runs after add has returned and its
  // reference arguments may be gone. It keeps the bare this pointer, so a copied table would still
  // record into the first one.
  void add(const std::string& word, int paramNum, bool answer = true,
           SupportVersion version = kAlways, const std::string& reply = "") {
    // Base is a template parameter, so its members are found only through this->.
    this->addCmd(word, paramNum, [this, word, answer, reply](ATParameter& p) {
      calls.push_back(word);
      lastParams = p.params;
      lastText = p.cmdText;
      p.rtMsg = reply;
      return answer;
    });
    // addCmd takes no version, so it is set on the stored entry afterwards; the entry has to exist
    // by then.
    this->cmdMap[word]->version = version;
  }

  // These stay empty until a handler runs, which is how the tests tell a refused message from a
  // served one.
  std::vector<std::string> calls;
  std::vector<std::string> lastParams;
  std::string lastText;
};

// result starts at 1 so that a 0 after the dispatch was surely written by it, and a 1 on a refused
// text shows that it was left alone.
ata_msg_t message(const std::string& text) {
  ata_msg_t m;
  m.sub = "query";
  m.msg = text;
  m.result = 1;
  return m;
}

struct WordCase {
  const char* text;
  bool served;
  std::vector<std::string> params;
};

// Empty pieces are dropped before the word is taken, so ",,ROM,,x," gives ROM and x. The word
// itself stays in params in the sender's spelling, while cmdText keeps the whole text unsplit.
TEST(CommaTable, MatchesWholeWordsWithoutRegardToCase) {
  const WordCase cases[] = {
      {"ROM", true, {"ROM"}},
      {"rom", true, {"rom"}},
      {"Rom", true, {"Rom"}},
      {"ROM,x", true, {"ROM", "x"}},
      {",,ROM,,x,", true, {"ROM", "x"}},
      {"ROMX", false, {}},
      {"RO", false, {}},
      {"xROM", false, {}},
      {"", false, {}},
      {",,,", false, {}},
  };
  for (const WordCase& c : cases) {
    // A new table for each row keeps an earlier call from filling the records.
    RecordingTable<ata_comm_base> table;
    table.add("ROM", 0, true, kAlways, "answer");
    ata_msg_t m = message(c.text);
    EXPECT_EQ(c.served, table.dealCmds(&m)) << c.text;
    if (c.served) {
      EXPECT_EQ(c.params, table.lastParams) << c.text;
      EXPECT_EQ(c.text, table.lastText) << c.text;
      EXPECT_EQ("answer", m.msg);
      EXPECT_EQ(0, m.result);
    } else {
      EXPECT_TRUE(table.calls.empty()) << c.text;
      EXPECT_EQ(c.text, m.msg) << c.text;
      EXPECT_EQ(1, m.result) << c.text;
    }
  }
}

// The required 2 means the word and one argument, and more are accepted. "backlight,,," has only
// the word left once the empty pieces are gone, hence the same "1" in the log as for the bare
// word.
TEST(CommaTable, ArgumentCountIsAMinimumIncludingTheWord) {
  const struct {
    const char* text;
    bool served;
  } cases[] = {
      {"backlight", false},
      {"backlight,,,", false},
      {"backlight,50", true},
      {"backlight,,,50", true},
      {"backlight,a,b,c", true},
  };
  for (const auto& c : cases) {
    RecordingTable<ata_comm_base> table;
    table.add("backlight", 2);
    ata_msg_t m = message(c.text);
    sim_log::clear();
    EXPECT_EQ(c.served, table.dealCmds(&m)) << c.text;
    if (!c.served) {
      EXPECT_TRUE(sim_log::logged("", "AT parameter:1,req:2,so error.")) << c.text;
      EXPECT_EQ(c.text, m.msg);
      EXPECT_EQ(1, m.result);
    }
  }
  RecordingTable<ata_comm_base> table;
  table.add("backlight", 2);
  ata_msg_t m = message("backlight,,,50");
  ASSERT_TRUE(table.dealCmds(&m));
  EXPECT_EQ((std::vector<std::string>{"backlight", "50"}), table.lastParams);
}

// Being served and succeeding are separate: dealCmds returns true even when the handler answers
// false, and the answer shows only in result, as 0 or 1. The reply replaces the text even when it
// is empty.
TEST(CommaTable, HandlerAnswerReplacesTheText) {
  const struct {
    bool answer;
    const char* reply;
    int32_t result;
  } cases[] = {{true, "", 0}, {true, "pass", 0}, {false, "NotTest", 1}, {false, "", 1}};
  for (const auto& c : cases) {
    RecordingTable<ata_comm_base> table;
    table.add("W", 0, c.answer, kAlways, c.reply);
    ata_msg_t m = message("w,1");
    // 7 is neither outcome, so both 0 and 1 must have been written.
    m.result = 7;
    m.pkg = "keep";
    EXPECT_TRUE(table.dealCmds(&m));
    EXPECT_EQ(c.reply, m.msg);
    EXPECT_EQ(c.result, m.result);
    EXPECT_EQ("keep", m.pkg);
    EXPECT_EQ("query", m.sub);
  }
}

TEST(CommaTable, LogsTheDispatch) {
  RecordingTable<ata_comm_base> table;
  table.add("VERSION", 0, true, kAlways, "1.0");
  ata_msg_t m = message("version,x");
  sim_log::clear();
  ASSERT_TRUE(table.dealCmds(&m));
  EXPECT_TRUE(sim_log::logged("", "cmds:version,x"));
  EXPECT_TRUE(sim_log::logged("", "pars len:2"));
  EXPECT_TRUE(sim_log::logged("", "found it."));
  EXPECT_TRUE(sim_log::logged("", "rtMsg:1.0"));

  sim_log::clear();
  ata_msg_t e = message("");
  EXPECT_FALSE(table.dealCmds(&e));
  EXPECT_TRUE(sim_log::logged("", "cmd is empty."));
}

// Unlike the comma table, params here hold only the arguments after "=", without the word, and
// paramNum counts them the same way.
struct LineCase {
  const char* line;
  const char* word;
  int paramNum;
  bool served;
  std::vector<std::string> params;
};

// A paramNum of 0 turns the count check off: "AM" with 0 accepts the argument x. Arguments are the
// text between the first and second "=", so "NAME=x=y,z" gives just x. The word may also lie
// inside another word or in the arguments. An empty word matches any command that has text after
// the prefix, yet "AT" and an empty line are refused even then.
TEST(LineTable, MatchesAWordAnywhereWithAnExactArgumentCount) {
  const LineCase cases[] = {
      {"AT+NAME=a,b", "NAME", 2, true, {"a", "b"}},
      {"AT+NAME=a,b", "NAME", 3, false, {}},
      {"AT+NAME=a,b", "NAME", 1, false, {}},
      {"AT+NAME", "NAME", 0, true, {}},
      {"AT+NAME=x", "AM", 0, true, {"x"}},
      {"AT+NAME=x=y,z", "NAME", 1, true, {"x"}},
      {"AT+NAME=,,a,", "NAME", 1, true, {"a"}},
      {"AT+OTHER=NAME", "NAME", 0, true, {"NAME"}},
      {"AT+OTHER=1", "NAME", 0, false, {}},
      {"AT+x", "", 0, true, {}},
      {"AT+", "NAME", 0, false, {}},
      {"AT", "", 0, false, {}},
      {"", "", 0, false, {}},
  };
  for (const LineCase& c : cases) {
    RecordingTable<ata_base> table;
    table.add(c.word, c.paramNum, true, kAlways, "done");
    ata_msg_t m = message(c.line);
    m.sub = "special_cmd";
    EXPECT_EQ(c.served, table.dealCmds(&m)) << c.line << " / " << c.word;
    if (c.served) {
      EXPECT_EQ(c.params, table.lastParams) << c.line;
      EXPECT_EQ(c.line, table.lastText) << c.line;
      EXPECT_EQ("done", m.msg);
      EXPECT_EQ(0, m.result);
    } else {
      EXPECT_EQ(c.line, m.msg);
      EXPECT_EQ(1, m.result);
    }
  }
}

// The logged command has lost its "AT+", and a line of nothing but the prefix counts as empty.
TEST(LineTable, LogsCountErrorsAndEmptyCommands) {
  RecordingTable<ata_base> table;
  table.add("NAME", 3);
  ata_msg_t m = message("AT+NAME=a,b");
  sim_log::clear();
  EXPECT_FALSE(table.dealCmds(&m));
  EXPECT_TRUE(sim_log::logged("", "cmds:NAME=a,b"));
  EXPECT_TRUE(sim_log::logged("", "AT parameter:2,req:3,so error."));

  ata_msg_t e = message("AT+");
  sim_log::clear();
  EXPECT_FALSE(table.dealCmds(&e));
  EXPECT_TRUE(sim_log::logged("", "cmd is empty."));
}

struct ModeCase {
  const char* factoryMode;  // nullptr: unset
  const char* vendorMode;
  bool factory;
};

// The value "1" is what makes a factory build. The vendor property counts only while the other is
// unset: unset with "1" is a factory build, but "2" with "1" is not.
const ModeCase kModes[] = {
    {nullptr, nullptr, false}, {"1", nullptr, true}, {nullptr, "1", true},
    {"1", "1", true},          {"3", nullptr, false}, {"0", "0", false},
    {"2", "1", false},
};

// Unset properties are cleared explicitly, because values set for the previous row would otherwise
// still be there.
void setMode(const ModeCase& c) {
  if (c.factoryMode) sim_props::set("ro.factory_mode", c.factoryMode);
  else sim_props::clear("ro.factory_mode");
  if (c.vendorMode) sim_props::set("ro.vendor.vl_factory_mode", c.vendorMode);
  else sim_props::clear("ro.vendor.vl_factory_mode");
}

TEST(BuildMode, CheckVersionFollowsTheFactoryProperties) {
  for (const ModeCase& c : kModes) {
    setMode(c);
    // A null pointer streamed into a gtest message prints as "(null)", so rows with unset
    // properties are fine here.
    EXPECT_EQ(c.factory, ata_base::checkVersion(kFactory)) << c.factoryMode << c.vendorMode;
    EXPECT_EQ(!c.factory, ata_base::checkVersion(kNonFactory)) << c.factoryMode << c.vendorMode;
    EXPECT_TRUE(ata_base::checkVersion(kAlways));
    // A version outside the three known values is refused in each mode, so a bad entry never
    // answers.
    EXPECT_FALSE(ata_base::checkVersion(static_cast<SupportVersion>(5)));
    EXPECT_FALSE(ata_base::checkVersion(static_cast<SupportVersion>(-1)));
  }
}

// To the sender, an entry of the other build looks like an unknown word: false, with text and
// result as they were.
TEST(BuildMode, AnEntryOfAnotherBuildIsPassedOver) {
  for (const ModeCase& c : kModes) {
    setMode(c);
    RecordingTable<ata_comm_base> table;
    table.add("F", 0, true, kFactory);
    table.add("N", 0, true, kNonFactory);
    ata_msg_t f = message("F");
    ata_msg_t n = message("N");
    EXPECT_EQ(c.factory, table.dealCmds(&f));
    EXPECT_EQ(!c.factory, table.dealCmds(&n));
    if (!c.factory) {
      EXPECT_EQ("F", f.msg);
      EXPECT_EQ(1, f.result);
    }
  }
}

TEST(BuildMode, LineTableGoesOnToAServedCandidate) {
  // With both properties cleared this is no factory build, so NAME must be skipped. Stopping at
  // the first matching word instead of going on would leave the line unanswered whenever NAME came
  // first.
  sim_props::clear("ro.factory_mode");
  sim_props::clear("ro.vendor.vl_factory_mode");
  // Both words match the line; only the one of this build may answer.
  RecordingTable<ata_base> table;
  table.add("NAME", 0, true, kFactory);
  table.add("AM", 0, true, kAlways);
  ata_msg_t m = message("AT+NAME=1");
  ASSERT_TRUE(table.dealCmds(&m));
  EXPECT_EQ(std::vector<std::string>{"AM"}, table.calls);
}

// Adding a word again replaces its entry, so the later handler answers and the map does not grow.
TEST(Framework, EntryDefaultsAndReplacement) {
  ATHandler h(3, [](ATParameter&) { return true; });
  EXPECT_EQ(kAlways, h.version);
  EXPECT_EQ(3, h.paramNum);

  RecordingTable<ata_comm_base> table;
  table.add("W", 0, true, kAlways, "first");
  table.add("W", 0, true, kAlways, "second");
  EXPECT_EQ(1u, table.cmdMap.size());
  ata_msg_t m = message("W");
  ASSERT_TRUE(table.dealCmds(&m));
  EXPECT_EQ("second", m.msg);
}

}  // namespace
