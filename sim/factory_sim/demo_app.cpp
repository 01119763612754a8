#include "factory_sim/demo_app.h"

#include <json/json.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

using ::android::hardware::Return;
using ::android::hardware::Void;
using ::interfaces::factoryAta::V1_0::AtaEventMsg;

namespace {

constexpr uint8_t kPass = 0;
constexpr uint8_t kFail = 1;

// A run case comes bare from an AT line ("KEY_TEST") and as
// "case_name:KEY_TEST[;...]" from the diag FTM commands.
std::string caseName(const std::string& msg) {
  static const std::string kPrefix = "case_name:";
  if (msg.compare(0, kPrefix.size(), kPrefix) != 0) return msg;
  const std::string rest = msg.substr(kPrefix.size());
  return rest.substr(0, rest.find(';'));
}

bool readWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return !in.bad();
}

// "line L, column C" of a byte offset, as the parser counts them.
std::string where(const std::string& text, ptrdiff_t offset) {
  const auto end = text.begin() + std::min<ptrdiff_t>(offset, static_cast<ptrdiff_t>(text.size()));
  const auto lineStart = std::find(std::make_reverse_iterator(end), text.rend(), '\n').base();
  return "line " + std::to_string(std::count(text.begin(), end, '\n') + 1) + ", column " +
         std::to_string(end - lineStart + 1);
}

// The table is what a station's verdicts rest on: a typo refuses the start
// instead of silently dropping the rest of the file. Comments stay allowed.
// Empty when parsed, else the parser's first error on one line.
std::string parseStrict(const std::string& text, Json::Value* root) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["allowComments"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (reader->parse(text.data(), text.data() + text.size(), root, &errors)) return "";
  // "* Line 3, Column 2\n  Missing ',' or '}' in object declaration\n..."
  int line = 0, column = 0;
  const size_t message = errors.find_first_not_of(' ', errors.find('\n') + 1);
  if (sscanf(errors.c_str(), "* Line %d, Column %d", &line, &column) != 2 ||
      message == std::string::npos)
    return errors;
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
         errors.substr(message, errors.find('\n', message) - message);
}

// Empty when the table has only known keys of the right kinds, else what is wrong and where.
std::string checkTable(const std::string& text, const Json::Value& root,
                       std::map<std::string, bool>* cases,
                       std::map<std::string, std::string>* words) {
  if (!root.isObject()) return "the table is not an object";
  for (const std::string& key : root.getMemberNames()) {
    const Json::Value& v = root[key];
    if (key != "runcase" && key != "words")
      return where(text, v.getOffsetStart()) + ": unknown key \"" + key +
             "\" (the table knows \"runcase\" and \"words\")";
    if (!v.isObject())
      return where(text, v.getOffsetStart()) + ": \"" + key + "\" is not an object";
  }
  if (!root.isMember("runcase") && !root.isMember("words"))
    return "no \"runcase\" or \"words\" object";
  const Json::Value& runcase = root["runcase"];
  for (const std::string& name : runcase.getMemberNames()) {
    const Json::Value& verdict = runcase[name];
    if (!verdict.isString() || (verdict.asString() != "pass" && verdict.asString() != "fail"))
      return where(text, verdict.getOffsetStart()) + ": run case \"" + name +
             "\": the verdict must be \"pass\" or \"fail\"";
    (*cases)[name] = verdict.asString() == "pass";
  }
  const Json::Value& answers = root["words"];
  for (const std::string& word : answers.getMemberNames()) {
    const Json::Value& answer = answers[word];
    if (!answer.isString())
      return where(text, answer.getOffsetStart()) + ": word \"" + word +
             "\": the answer must be text";
    (*words)[word] = answer.asString();
  }
  return "";
}

}  // namespace

bool demo_app::load(const std::string& path, std::string* error) {
  std::string text;
  if (!readWhole(path, &text)) {
    *error = path + ": cannot be read";
    return false;
  }
  Json::Value root;
  std::string refusal = parseStrict(text, &root);
  if (refusal.empty()) refusal = checkTable(text, root, &cases_, &words_);
  if (!refusal.empty()) {
    *error = path + ": " + refusal;
    return false;
  }
  return true;
}

Return<void> demo_app::onMsg(const AtaEventMsg& msg, onMsg_cb cb) {
  AtaEventMsg reply = msg;
  reply.result = kFail;
  const std::string text = msg.msg;
  if (text.empty()) {
    // Nothing asked, nothing known.
  } else if (msg.sub == "runcase") {
    auto it = cases_.find(caseName(text));
    if (it != cases_.end() && it->second) reply.result = kPass;
  } else {
    auto it = words_.find(text);
    if (it != words_.end() && !it->second.empty()) {
      reply.msg = it->second;
      reply.result = kPass;
    }
  }
  answered_++;
  cb(reply);
  return Void();
}
