// The AT handler framework: entries, build-mode test and the whole-line
// dispatch of customer tables.
#include "ata/ata_base.h"

#include <cutils/properties.h>

#include <utility>

#include "bsp/bspFactoryComm.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/string_utils.h"

ATHandler::ATHandler(int paramNum, std::function<bool(ATParameter&)> handler)
    : version(kAlways), handler(std::move(handler)), paramNum(paramNum) {}

const std::string& paramItem(const ATParameter& p) {
  static const std::string kNone;
  return p.params.size() > 1 ? p.params[1] : kNone;
}

// The facade is copied once: a process that serves AT commands builds its
// facade before the hub builds the tables.
ata_base::ata_base()
    : utils(new factoryInterfaceUtils()), facade(bspFactoryComm::getInstance()) {
  cmdMap.max_load_factor(1.0f);
}

ata_base::~ata_base() {
  delete utils;
  utils = nullptr;
  for (auto& entry : cmdMap) delete entry.second;
  cmdMap.clear();
}

void ata_base::addCmd(const std::string& word, int paramNum,
                      std::function<bool(ATParameter&)> handler) {
  ATHandler*& slot = cmdMap[word];
  delete slot;
  slot = new ATHandler(paramNum, std::move(handler));
}

bool ata_base::checkVersion(SupportVersion v) {
  switch (v) {
    case kAlways:
      return true;
    case kFactory:
    case kNonFactory: {
      const bool factory = isFactoryVersion();
      return v == kFactory ? factory : !factory;
    }
  }
  return false;
}

bool ata_base::findCmd(std::string text, std::string key) {
  return key.empty() || text.find(key) != std::string::npos;
}

bool ata_base::dealCmds(ata_msg_t* msg) {
  if (msg == nullptr) return false;
  // The line less its "AT+" (not checked); a shorter text has no command.
  const std::string command = msg->msg.size() > 3 ? msg->msg.substr(3) : std::string();
  MMI_LOGI("cmds:%s", command.c_str());
  if (command.empty()) {
    MMI_LOGE("cmd is empty.");
    return false;
  }
  std::vector<std::string> params;
  const std::vector<std::string> sides = split(command, "=");
  if (sides.size() >= 2) params = split(sides[1], ",");

  // The match is the virtual predicate, not the hash.
  ATHandler* entry = findEntry([&](const std::string& word) { return findCmd(command, word); });
  if (entry == nullptr) return false;
  if (entry->paramNum > 0 && static_cast<int>(params.size()) != entry->paramNum) {
    MMI_LOGE("AT parameter:%d,req:%d,so error.", static_cast<int>(params.size()),
             entry->paramNum);
    return false;
  }
  return runEntry(*entry, std::move(params), msg);
}

bool ata_base::runEntry(const ATHandler& entry, std::vector<std::string> params, ata_msg_t* msg) {
  ATParameter param;
  param.params = std::move(params);
  param.cmdText = msg->msg;
  const bool ok = entry.handler ? entry.handler(param) : false;
  msg->msg = param.rtMsg;
  msg->result = ok ? 0 : 1;
  return true;
}
