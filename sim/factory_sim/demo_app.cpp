#include "factory_sim/demo_app.h"

#include <json/json.h>

#include "conf/conf_value.h"
#include "utils/file_utils.h"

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

}  // namespace

bool demo_app::load(const std::string& path, std::string* error) {
  Json::Value root;
  if (!readJsonFile(path, root)) {
    *error = path + ": cannot be read";
    return false;
  }
  const Json::Value* cases = conf::object(root, "runcase");
  const Json::Value* words = conf::object(root, "words");
  if (cases == nullptr && words == nullptr) {
    *error = path + ": no \"runcase\" or \"words\" object";
    return false;
  }
  if (cases != nullptr) {
    for (const std::string& name : cases->getMemberNames()) {
      cases_[name] = conf::text(*cases, name).value_or("") == "pass";
    }
  }
  if (words != nullptr) {
    for (const std::string& word : words->getMemberNames()) {
      if (auto text = conf::text(*words, word)) words_[word] = *text;
    }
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
