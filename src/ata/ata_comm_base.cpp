// Dispatch of "WORD,a,b" texts: the form of the library's own tables.
#include "ata/ata_comm_base.h"

#include <utility>

#include "utils/mmi_log.h"
#include "utils/string_utils.h"

ata_comm_base::ata_comm_base() {}

ata_comm_base::~ata_comm_base() {}

bool ata_comm_base::findCmd(std::string text, std::string key) {
  return equals_ascii_nocase(text, key);
}

bool ata_comm_base::dealCmds(ata_msg_t* msg) {
  if (msg == nullptr) return false;
  MMI_LOGI("cmds:%s", msg->msg.c_str());
  if (msg->msg.empty()) {
    MMI_LOGE("cmd is empty.");
    return false;
  }
  std::vector<std::string> params = split(msg->msg, ",");
  MMI_LOGI("pars len:%d", static_cast<int>(params.size()));
  // Commas alone carry no word: answered like an unknown word.
  if (params.empty()) return false;

  // Compared in place: findCmd would copy both texts for every entry.
  const std::string& word = params[0];
  ATHandler* entry = findEntry([&](const std::string& key) { return equals_ascii_nocase(word, key); });
  if (entry == nullptr) return false;
  MMI_LOGI("found it.");
  if (entry->paramNum > 0 && static_cast<int>(params.size()) < entry->paramNum) {
    MMI_LOGE("AT parameter:%d,req:%d,so error.", static_cast<int>(params.size()),
             entry->paramNum);
    return false;
  }
  runEntry(*entry, std::move(params), msg);
  MMI_LOGI("rtMsg:%s", msg->msg.c_str());
  return true;
}
