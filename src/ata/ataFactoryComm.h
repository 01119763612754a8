#pragma once
// The command hub of the AT service, one per process. Every message, from a
// serial line or a diag request, goes through ata_callback, which hands it in
// a fixed order to the system-state answers, a customer handler, the command
// table filed under its kind, and finally the registered application client.
#include <utils/RefBase.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ata/ata_msg.h"

class interfaceConf;
class factoryInterfaceUtils;
class sec_api;
class ata_acm;
class ata_qcom;
class ata_base;
namespace interfaces::factoryAta::V1_0 {
struct IAtaMsgEvent;
}

class ataFactoryComm {
 public:
  using IAtaMsgEvent = ::interfaces::factoryAta::V1_0::IAtaMsgEvent;

  // The process's hub, created on the first call (no lock: the first call
  // happens on one thread before any other can call in).
  static ataFactoryComm* instantiate();

  ataFactoryComm();
  ~ataFactoryComm();

  // Routes one message; the answer is left in it when this returns.
  void ata_callback(ata_msg_t* msg);
  // sub "stat": result 1 when a client is registered, 0 when none is.
  bool qcom_state(ata_msg_t* msg);
  // query "SYTEM_STATE"/"SYSTEM_STATE": "pass" and result 0 with a client.
  bool mtk_state(ata_msg_t* msg);
  // Offers the message to the table filed under its sub.
  bool ATA_command_process_comm(ata_msg_t* msg);

  // True while at least one application client is registered.
  static bool system_state();
  static void registerClient(std::string pkg, const android::sp<IAtaMsgEvent>& cb);
  static void unregisterClient(std::string pkg);

  // The process-wide sec_api, created on the first call.
  static sec_api* getSec();

  // Stops (true) or starts (false) the serial reader and records the choice
  // in "persist.vendor.factory.disable.acm"; true when the property was set.
  bool disableAcm(bool disable);

  // Member forms of the codec and the reply builder.
  static bool format_cmd_string(ata_msg_t& msg, std::string line);
  static bool result_process(ata_msg_t* msg, std::string& reply);
  // True when text begins with one of the AT prefixes (case-sensitive).
  static bool isAtCmd(std::string text);

  // List form of a message: items "cmd:", "subcmd:", "msg:", "result:", "pkg:".
  static void addToList(std::vector<std::string>& list, const std::string& key,
                        const std::string& value);
  static void addToList(std::vector<std::string>& list, const std::string& key, int value);
  static void listToMsg(std::vector<std::string>* list, ata_msg_t* msg);

  // One binary custom-NV frame answered in place; the reply length, 0 for
  // none. Uses no state of the hub (the serial frame worker calls it).
  static int hex_cmd_opt_custom_nv(char* frame, int length);

  interfaceConf* conf;          // owned; its acm_port names the serial port
  android::sp<ata_acm> acm;     // the serial reader; empty while stopped
  ata_qcom* qcom;               // owned; its creation registers the diag service
  factoryInterfaceUtils* utils; // owned
  std::unordered_map<int, ata_base*> customerCmds;        // owned; only 1 is consulted
  std::unordered_map<std::string, ata_base*> bottomCmds;  // owned; "query", "ctrl"

 private:
  // Last step of the router: the client of the message's package answers.
  static void forwardToClient(ata_msg_t* msg);
};
