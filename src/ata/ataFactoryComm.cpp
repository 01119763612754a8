// The command hub and router of the AT service, and the service's load-time
// globals (built second at load, after the factory-interface client).
#include "ata/ataFactoryComm.h"

#include <cutils/properties.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ata/ata_acm.h"
#include "ata/ata_base.h"
#include "ata/ata_client.h"
#include "ata/ata_ctrl.h"
#include "ata/ata_query.h"
#include "ata_qcom/ata_qcom.h"
#include "conf/interfaceConf.h"
#include "sec/sec_api.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

std::string velqari_pkg = "com.factory.velqari";
std::vector<std::string> at_cmd_prefix = {"AT+", "AT*", "AT@", "ATD", "ATE", "AT$", "AT^"};
std::unordered_map<std::string, android::sp<ataFactoryComm::IAtaMsgEvent>> ata_client_map;
android::sp<msgReadyDeath> client_death_recipient;

namespace {

ataFactoryComm* sHub = nullptr;
sec_api* sSec = nullptr;

const char kAcmProperty[] = "persist.vendor.factory.disable.acm";

}  // namespace

ataFactoryComm* ataFactoryComm::instantiate() {
  if (sHub == nullptr) sHub = new ataFactoryComm();
  return sHub;
}

ataFactoryComm::ataFactoryComm() : conf(nullptr), qcom(nullptr), utils(nullptr) {
  conf = new interfaceConf();
  utils = new factoryInterfaceUtils();
  // The tables are filed before the diag service is registered: diag
  // requests reach the router as soon as registration is done.
  bottomCmds["query"] = new ata_query();
  bottomCmds["ctrl"] = new ata_ctrl();
  qcom = new ata_qcom(this);
}

ataFactoryComm::~ataFactoryComm() {
  MMI_LOGI("~ataFactoryComm");
  // The reader and its workers use the configuration and the tables: stop it
  // and wait for it before anything they use is freed.
  if (acm != nullptr) {
    acm->requestExit();
    acm->join();
  }
  // Line workers are detached and still route through the tables; also those
  // of a reader stopped earlier with disableAcm(true).
  ata_acm::waitLineWorkers();
  delete utils;
  utils = nullptr;
  delete conf;
  conf = nullptr;
  delete qcom;
  qcom = nullptr;
  for (auto& entry : customerCmds) delete entry.second;
  customerCmds.clear();
  for (auto& entry : bottomCmds) delete entry.second;
  bottomCmds.clear();
  delete sSec;
  sSec = nullptr;
  acm.clear();
}

void ataFactoryComm::ata_callback(ata_msg_t* msg) {
  if (msg == nullptr) return;
  MMI_LOGI("pkg:%s,cmd:%d,sub:%s,msg:%s", msg->pkg.c_str(), msg->cmd, msg->sub.c_str(),
           msg->msg.c_str());
  if (qcom_state(msg) || mtk_state(msg)) {
    MMI_LOGI("query system state");
    return;
  }
  if (msg->sub == "special_cmd" || msg->special != 0) {
    auto it = customerCmds.find(1);
    if (it != customerCmds.end() && it->second != nullptr && it->second->dealCmds(msg)) {
      MMI_LOGI("factory customer at command.");
      return;
    }
  }
  if (ATA_command_process_comm(msg)) {
    MMI_LOGI("factory bottom command");
    return;
  }
  forwardToClient(msg);
}

bool ataFactoryComm::qcom_state(ata_msg_t* msg) {
  if (msg->sub != "stat") return false;
  msg->result = system_state() ? 1 : 0;
  return true;
}

bool ataFactoryComm::mtk_state(ata_msg_t* msg) {
  if (msg->sub != "query") return false;
  if (msg->msg != "SYTEM_STATE" && msg->msg != "SYSTEM_STATE") return false;
  if (system_state()) {
    msg->result = 0;
    msg->msg = "pass";
  } else {
    msg->result = 1;
  }
  return true;
}

bool ataFactoryComm::ATA_command_process_comm(ata_msg_t* msg) {
  MMI_LOGI("subcmd:%s,msg=%s", msg->sub.c_str(), msg->msg.c_str());
  auto it = bottomCmds.find(msg->sub);
  if (it == bottomCmds.end() || it->second == nullptr) {
    MMI_LOGI("nativate nonsupport this cmd,goto APP.");
    return false;
  }
  return it->second->dealCmds(msg);
}

sec_api* ataFactoryComm::getSec() {
  if (sSec == nullptr) sSec = new sec_api();
  return sSec;
}

bool ataFactoryComm::disableAcm(bool disable) {
  if (disable) {
    if (acm != nullptr) {
      acm->requestExit();
      acm->join();
      acm.clear();
      MMI_LOGI("disableAcm ok");
    } else {
      MMI_LOGE("acm already disable.");
    }
  } else if (acm != nullptr && acm->isRunning()) {
    MMI_LOGI("acm already enable.");
  } else {
    // A reader that ended by itself (the port never opened) is replaced.
    if (acm != nullptr) {
      acm->join();
      acm.clear();
    }
    acm = new ata_acm(this);
    MMI_LOGI("acm enable ok.");
  }
  return property_set(kAcmProperty, disable ? "true" : "false") == 0;
}

bool ataFactoryComm::format_cmd_string(ata_msg_t& msg, std::string line) {
  return ATA_format_cmd_string(msg, line);
}

bool ataFactoryComm::result_process(ata_msg_t* msg, std::string& reply) {
  return ATA_result_process(msg, reply);
}

bool ataFactoryComm::isAtCmd(std::string text) { return begins_with_at_prefix(text); }

void ataFactoryComm::addToList(std::vector<std::string>& list, const std::string& key,
                               const std::string& value) {
  if (value.empty()) return;
  list.push_back(key + value);
}

void ataFactoryComm::addToList(std::vector<std::string>& list, const std::string& key,
                               int value) {
  char text[100];
  snprintf(text, sizeof(text), "%d", value);
  list.push_back(key + text);
}

void ataFactoryComm::listToMsg(std::vector<std::string>* list, ata_msg_t* msg) {
  if (list == nullptr || msg == nullptr) return;
  MMI_LOGI("list.size:%d", static_cast<int>(list->size()));
  // Each item names its key anywhere but carries its value just past the
  // key's length, as addToList builds it.
  for (const std::string& item : *list) {
    MMI_LOGI("listToMsg:%s", item.c_str());
    auto has = [&item](const char* key) { return item.find(key) != std::string::npos; };
    if (has("cmd:") && !has("subcmd:")) {
      msg->cmd = parse_int(item.substr(4)).value_or(0);
    } else if (has("subcmd:")) {
      msg->sub = item.substr(7);
    } else if (has("msg:")) {
      msg->msg = item.substr(4);
    } else if (has("result:")) {
      msg->result = parse_int(item.substr(7)).value_or(0);
    } else if (has("pkg:")) {
      msg->pkg = item.substr(4);
    }
  }
}
