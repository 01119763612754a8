// The diag handlers' way into the AT router.
#include "ata_qcom/diag_bridge.h"

#include "ata/ataFactoryComm.h"
#include "ata_qcom/ata_qcom.h"

namespace {

// A NULL text from a handler is taken as empty rather than crashing the
// diag library's thread.
std::string textOf(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

ata_msg_t route(const char* sub, std::string text, int32_t cmd = 0, uint8_t special = 0) {
  ata_msg_t msg;
  msg.sub = sub;
  msg.msg = std::move(text);
  msg.cmd = cmd;
  msg.special = special;
  diag_route(&msg);
  return msg;
}

}  // namespace

void diag_route(ata_msg_t* msg) {
  ataFactoryComm* hub = qcom_ata_Ctr;
  if (hub != nullptr) hub->ata_callback(msg);
}

int send_power_cmd(const char* words) {
  route("ctrl", textOf(words));
  return 1;
}

ata_msg_t send_ctrl_cmd(std::string words) { return route("ctrl", std::move(words)); }

ata_msg_t send_query_cmd(std::string words) { return route("query", std::move(words)); }

ata_msg_t send_AT_cmd(std::string text) { return route("", std::move(text), 0, 1); }

int run_case(int id, const char* name) { return route("runcase", textOf(name), id).result; }

int ctr_velqari(int id, const char* name) { return route("ctrl", textOf(name), id).result; }
