// Diag command 52: the dispatcher and the FTM commands that talk to the test
// client (state, sequences, cases, results) or act on the phone (utility
// switches, the USB port record). The file commands are in ftm_file.cpp.
#include "ata_qcom/ftm_ap.h"

#include <cutils/properties.h>
#include <diagpkt.h>
#include <stdlib.h>
#include <string.h>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_handlers.h"
#include "ata_qcom/diag_request.h"
#include "utils/customNvUtils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace {

// The trailing slash is required: file names are appended directly to this text.
char kFtmApDir[] = "/data/vendor/fac_sources/FTM_AP/";

constexpr uint16_t kFtmCmdCode = 52;
constexpr size_t kPathTextMax = 4095;   // "cfg_path" and "testlist_path" texts
constexpr size_t kRunCaseTextMax = 254; // "case_name:" of command 3
constexpr size_t kCaseTextMax = 255;    // texts of commands 10 and 21
constexpr size_t kCaseNameField = 64;   // command 21's case name field
constexpr size_t kAppendDataOffset = kFtmDataOffset + kCaseNameField;
constexpr char kAppVersion[] = "200";

// Reads the pointer at each call, so a changed ftm_ap_dir applies from the next command on.
std::string dir() { return ftm_ap_dir; }

uint16_t statusOf(int32_t result) { return result_status<uint16_t>(result); }

// The commands whose whole work is one message and its answered result.
void* resultOnly(const char* name, uint16_t id, const char* sub, std::string text) {
  // The packet is obtained before the message is sent, so a command that cannot be answered is not
  // carried out either.
  uint8_t* rsp = ftm_reply(name, id, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  return ftm_status(rsp, statusOf(ftm_send(sub, std::move(text)).result));
}

// Pairs a command ID with its handler. The handler builds the whole reply, including the ID, which
// it passes to ftm_reply itself.
struct ftm_cmd {
  uint16_t id;
  void* (*handler)(void*, unsigned short);
};

// IDs not listed get no reply.
const ftm_cmd kFtmCommands[] = {
    {0, ftm_app_status},
    {1, ftm_select_sequence},
    {2, ftm_clear_results},
    {3, ftm_execute_single_test},
    {4, ftm_execute_all_tests},
    {5, ftm_read_file},
    {6, ftm_write_file},
    {7, ftm_erase_all_files},
    {8, ftm_test_list_to_file},
    {9, ftm_dir_to_file},
    {10, ftm_exit_test},
    {20, ftm_utility},
    {21, ftm_append_to_res},
    {22, ftm_read_app_version},
    {59, ftm_clearFingerprintData},
    {252, ftm_cid_close_diag},
};

}  // namespace

char* ftm_ap_dir = kFtmApDir;

uint8_t* ftm_reply(const char* name, uint16_t id, size_t length) {
  uint8_t* rsp = diag_request::reply(kFtmCmdCode, length);
  if (rsp == nullptr) {
    MMI_LOG_AS(5, name, "%s: diagpkt_subsys_alloc failed", name);
    return nullptr;
  }
  MMI_LOG_AS(3, name, "%s: diagpkt_subsys_alloc succeeded", name);
  diag_request::put<uint16_t>(rsp, kFtmIdOffset, id);
  return rsp;
}

void* ftm_status(uint8_t* rsp, uint16_t status) {
  diag_request::put<uint16_t>(rsp, kFtmStatusOffset, status);
  return rsp;
}

void* ftm_refuse(const char* name, void* req_pkt, unsigned short pkt_len) {
  MMI_LOG_AS(5, name, "%s: request of %d bytes refused", name, pkt_len);
  return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
}

// The one message object serves both ways: it goes out with the text and comes back with the
// result and answer text that callers read.
ata_msg_t ftm_send(const char* sub, std::string text, const uint8_t* data, uint32_t dataLen) {
  ata_msg_t msg;
  msg.sub = sub;
  msg.msg = std::move(text);
  // The router only reads the data it is lent for the length of the call.
  msg.data = const_cast<uint8_t*>(data);
  // Without data the length is forced to 0, whatever the caller passed.
  msg.dataLen = data != nullptr ? dataLen : 0;
  diag_route(&msg);
  return msg;
}

// Finds "key:" only at the start of the text or right after a ';'. In "fail_count:2;count:5" the
// key "count" is first found at 5, behind a '_', and skipped; the match is at 13. A missing key
// and a number that parse_decimal does not accept both give 0.
long ftm_answer_item(const std::string& text, const char* key, long lo, long hi) {
  const std::string item = std::string(key) + ":";
  for (size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1)) {
    if (at == 0 || text[at - 1] == ';') {
      return parse_decimal(text.c_str() + at + item.size(), lo, hi).value_or(0);
    }
  }
  return 0;
}

// Cuts silently; callers get no sign that text was lost.
std::string ftm_cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// Looks the ID up and hands the whole request to its handler, which checks any further fields
// itself. A request too short for the ID is refused, while an unlisted ID leaves rsp NULL.
void* ftm_ap_dispatch(void* req_pkt, uint16_t pkt_len) {
  uint16_t id = 0;
  if (!diag_request::read(req_pkt, pkt_len, kFtmIdOffset, &id)) {
    return ftm_refuse(__func__, req_pkt, pkt_len);
  }
  MMI_LOGI("\n  start to process FTM_CMD_ID iCmd=%d\n", id);
  void* rsp = nullptr;
  for (const ftm_cmd& c : kFtmCommands) {
    if (c.id == id) {
      rsp = c.handler(req_pkt, pkt_len);
      break;
    }
  }
  MMI_LOGI("\n  end of process FTM_CMD_ID iCmd=%d\n", id);
  return rsp;
}

void* ftm_app_status(void*, unsigned short) {
  // 17 bytes: the state takes byte 12 and the 32-bit failure count bytes 13 to 16.
  uint8_t* rsp = ftm_reply(__func__, 0, 17);
  if (rsp == nullptr) return nullptr;
  const ata_msg_t answer = ftm_send("stat", "");
  // The client may report its state and failures as "state:..;fail_count:..".
  rsp[12] = static_cast<uint8_t>(ftm_answer_item(answer.msg, "state", 0, 0xFF));
  diag_request::put<uint32_t>(
      rsp, 13, static_cast<uint32_t>(ftm_answer_item(answer.msg, "fail_count", 0, 0xFFFFFFFFL)));
  return ftm_status(rsp, statusOf(answer.result));
}

void* ftm_select_sequence(void* req_pkt, unsigned short pkt_len) {
  MMI_LOGI("ftm_select_sequence: start \n");
  uint8_t* rsp = ftm_reply(__func__, 1, 14);
  if (rsp == nullptr) return nullptr;
  // A request without a name is not refused: the text is then empty and the client is sent the
  // bare directory.
  const std::string name = diag_request::text(req_pkt, pkt_len, kFtmDataOffset);
  const ata_msg_t answer = ftm_send("reconfig", ftm_cut("cfg_path:" + dir() + name, kPathTextMax));
  // The case count fills bytes 12 and 13, the last two of the 14-byte reply.
  diag_request::put<uint16_t>(
      rsp, 12, static_cast<uint16_t>(ftm_answer_item(answer.msg, "case_num", 0, 0xFFFF)));
  MMI_LOGI("ftm_select_sequence: end \n");
  return ftm_status(rsp, statusOf(answer.result));
}

void* ftm_clear_results(void*, unsigned short) {
  return resultOnly(__func__, 2, "clear", "");
}

void* ftm_execute_single_test(void* req_pkt, unsigned short pkt_len) {
  uint8_t* rsp = ftm_reply(__func__, 3, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  if (req_pkt != nullptr) print_diag_cmd(req_pkt, pkt_len);
  const std::string name = diag_request::text(req_pkt, pkt_len, kFtmDataOffset);
  MMI_LOGI("%s:case name is %s", __func__, name.c_str());
  // The 254 characters include the 10 of "case_name:", so a name keeps at most 244.
  const std::string text = ftm_cut("case_name:" + name, kRunCaseTextMax);
  return ftm_status(rsp, statusOf(run_case(0, text.c_str())));
}

void* ftm_execute_all_tests(void*, unsigned short) {
  return resultOnly(__func__, 4, "runall", "");
}

void* ftm_test_list_to_file(void*, unsigned short) {
  uint8_t* rsp = ftm_reply(__func__, 8, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  const int rt =
      ftm_send("listcase", ftm_cut("testlist_path:" + dir() + "testlist.txt", kPathTextMax)).result;
  MMI_LOGI("rt:%d", rt);
  return ftm_status(rsp, statusOf(rt));
}

void* ftm_exit_test(void* req_pkt, unsigned short pkt_len) {
  int32_t result = 0;
  // The result is required, the name behind it is not. This check comes before ftm_reply because a
  // refusal returns a packet of its own, and one already obtained would be left over.
  if (!diag_request::read(req_pkt, pkt_len, kFtmDataOffset, &result)) {
    return ftm_refuse(__func__, req_pkt, pkt_len);
  }
  uint8_t* rsp = ftm_reply(__func__, 10, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  MMI_LOGI("get test result from host: %d \n", result);
  const std::string name = diag_request::text(req_pkt, pkt_len, kFtmDataOffset + 4);
  // Name "LCD" and result -1 give "case_name:LCD;exit_result:-1".
  const std::string text =
      ftm_cut("case_name:" + name + ";exit_result:" + std::to_string(result), kCaseTextMax);
  return ftm_status(rsp, statusOf(ftm_send("exitcase", text).result));
}

void* ftm_utility(void* req_pkt, unsigned short pkt_len) {
  if (req_pkt == nullptr) return nullptr;
  uint8_t id = 0;
  uint8_t ops = 0;
  if (!diag_request::read(req_pkt, pkt_len, kFtmDataOffset, &id) ||
      !diag_request::read(req_pkt, pkt_len, kFtmDataOffset + 1, &ops)) {
    return ftm_refuse(__func__, req_pkt, pkt_len);
  }
  uint8_t* rsp = ftm_reply(__func__, 20, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  MMI_LOGI("%s: id:%d,ops:%d \n", "do_utility", id, ops);
  // Only 0 starts; every other value stops.
  const bool start = ops == 0;
  switch (id) {
    case 0:
    case 1:  // wifi
      // The interface is brought up before the property announces the start; stopping changes the
      // property alone.
      if (start) system("ifconfig wlan0 up");
      property_set("vendor.ptt_ffbm_wifi", start ? "start" : "stop");
      break;
    case 2:
    case 4:  // bt
      property_set("vendor.ptt_ffbm_bt", start ? "start" : "stop");
      break;
    case 3:  // charging
      // The property says "disabled", so its value runs opposite to the others: starting writes 0.
      property_set("persist.usb.chgdisabled", start ? "0" : "1");
      break;
    // An unknown switch changes nothing and is still answered with status 0.
    default:
      break;
  }
  return ftm_status(rsp, 0);
}

void* ftm_append_to_res(void* req_pkt, unsigned short pkt_len) {
  uint8_t* rsp = ftm_reply(__func__, 21, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  // The name ends at its NUL, its 64-byte field or the request's end.
  const size_t nameEnd = pkt_len < kAppendDataOffset ? pkt_len : kAppendDataOffset;
  // Passing nameEnd as the length keeps a name that fills all 64 bytes without a NUL from running
  // on into the data.
  const std::string name = diag_request::text(req_pkt, nameEnd, kFtmDataOffset);
  const std::string data = diag_request::text(req_pkt, pkt_len, kAppendDataOffset);
  // Even a full name leaves room for data: 10 + 64 + 11 characters come first, so at least 170 of
  // the 255 remain.
  const std::string text = ftm_cut("case_name:" + name + ";case_data:" + data, kCaseTextMax);
  return ftm_status(rsp, statusOf(ftm_send("append", text).result));
}

void* ftm_read_app_version(void*, unsigned short) {
  // The version goes out without its NUL: sizeof is 4, so 3 characters are added, and the packet
  // length marks their end.
  uint8_t* rsp = ftm_reply(__func__, 22, kFtmReplyData + sizeof(kAppVersion) - 1);
  if (rsp == nullptr) return nullptr;
  memcpy(rsp + kFtmReplyData, kAppVersion, sizeof(kAppVersion) - 1);
  return ftm_status(rsp, 0);
}

void* ftm_clearFingerprintData(void*, unsigned short) {
  uint8_t* rsp = ftm_reply(__func__, 59, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  // Any failure is reported as 1; the client's own result code is not passed on.
  return ftm_status(rsp, send_ctrl_cmd("clearFingerprintData").result == 0 ? 0 : 1);
}

void* ftm_cid_close_diag(void*, unsigned short) {
  uint8_t* rsp = ftm_reply(__func__, 252, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  return ftm_status(rsp, oemUtils.disableDiag(true) ? 0 : 1);
}
