// Factory groups 9, 12, 13 and 14: answered by the AT router through the
// bridges, from properties and from fixed shell commands.
#include "ata_qcom/diag_fac_device.h"

#include <cutils/properties.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <iterator>
#include <string>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/string_utils.h"

namespace {

constexpr unsigned kByteStatusReply = 17;
constexpr unsigned kGpioReply = 22;
constexpr unsigned kDevInfoReply = 49;
constexpr unsigned kHwinfoReply = 84;
constexpr unsigned kGrdmReply = 84;
constexpr size_t kHwinfoTextMax = 64;

// The wlan calibration file of each band: 0 high, 1 low.
const char* const kWifiBinCommands[] = {
    "cp /mnt/vendor/persist/WCNSS_qcom_wlan_nv_h.bin /mnt/vendor/persist/WCNSS_qcom_wlan_nv.bin",
    "cp /mnt/vendor/persist/WCNSS_qcom_wlan_nv_l.bin /mnt/vendor/persist/WCNSS_qcom_wlan_nv.bin",
};

// The request's byte is the index: 0 all, 1 bt, 2 wlan, 3 gps. Reordering the entries would change
// what existing requests do; new ones belong at the end.
const char* const kWcnWords[] = {"wcn_enable_all", "wcn_enable_bt", "wcn_enable_wlan",
                                 "wcn_enable_gps"};

// Indexed by the request's id, 0 to 4, so the order is part of the protocol with the station.
const char* const kDevInfoWords[] = {"cpufeatureid", "tplockdowninfo", "fp_vendor", "fp_module",
                                     "fp_uid"};

// Items 3 and 8 ask the same word.
const char* const kHwinfoWords[] = {
    "hwinfo,finger",      "hwinfo,tp",          "hwinfo,lcd",        "hwinfo,flash",
    "camera,back_info",   "camera,back_info2",  "camera,front_info", "camera,wide_info",
    "hwinfo,flash",       "hwinfo,tp_sub",      "hwinfo,lcd_sub",    "camera,front_info2",
    "camera,ir_info",     "camera,back_id",     "camera,back_id2",   "camera,front_id",
    "camera,front_id2",   "camera,ir_id",
};

// The SIM tray's two state bytes (16 and 17) by the number the tray
// reports; 0 and 1 take byte 16 from the query's result.
struct TrayState {
  int number;
  uint8_t first;
  uint8_t second;
};
// For example, number 5 puts 0 in byte 16 and 1 in byte 17.
const TrayState kTrayStates[] = {{4, 1, 1}, {5, 0, 1}, {6, 1, 0}, {7, 0, 0}};

// A u8 of the request choosing one of `words`; status 0 when the control
// passed, 1 for a choice out of the list.
template <size_t N>
void* ctrlChoice(const char* func, void* req_pkt, uint16_t pkt_len, unsigned rsp_len,
                 const char* const (&words)[N]) {
  // N comes from the table passed in, so the range check below always fits it: with kWcnWords,
  // choices 0 to 3 are sent and 4 is refused without a message.
  const auto choice = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, rsp_len, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             if (choice >= N) return;
                             if (fac_answered(send_ctrl_cmd(words[choice]))) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

// The exit code of a fixed command run through the shell; -1 when it did
// not end normally.
int runCommand(const char* cmd) {
  const int status = system(cmd);
  // system() returns a wait status, not the exit code: on Linux an exit code of 1 arrives as 256
  // and has to be decoded. A command line ended by a signal, or a shell that could not be started,
  // gives -1. A command the shell cannot find gives 127.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// ---- group 9 -------------------------------------------------------------

void* qendiag_fac_wifi_set_props(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             // system() waits for insmod to end, so the module load has been
                             // attempted before ctl.start asks init to start ptt_ffbm. Neither
                             // outcome is looked at: status 0 tells that both steps were issued.
                             runCommand("insmod /vendor/lib/modules/wlan.ko con_mode=5");
                             property_set("ctl.start", "ptt_ffbm");
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_check_wifi_bt_gps_status(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [&](uint8_t* rsp) {
                             const ata_msg_t answer = send_query_cmd("check_wifi_bt_gps_status");
                             // One "true" anywhere in the text is enough, so the reply does not
                             // tell which of the three is on.
                             const bool on = answer.msg.find("true") != std::string::npos;
                             // Both conditions are needed, because the text of an unanswered
                             // message is the query itself and not a state. Such a message is
                             // logged as disabled and leaves the status as preset.
                             if (fac_answered(answer) && on) {
                               MMI_LOG_AS(3, func, "wifi or bt or gps is enabled ");
                               rsp[kFacResultOffset] = 0;
                             } else {
                               MMI_LOG_AS(3, func, "wifi or bt or gps  is disabled ");
                             }
                           });
}

void* qendiag_fac_get_wifi_propstatus(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             // An unset property reads as "unknown" and so counts as not set; only
                             // the exact text "true" gives status 0.
                             if (property_text("persist.wcnss.ftm", "unknown") == "true") {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

void* qendiag_fac_set_wifi_bin(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto band = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kByteStatusReply, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             if (band >= std::size(kWifiBinCommands)) return;
                             const int status = runCommand(kWifiBinCommands[band]);
                             MMI_LOG_AS(3, func, "FTM_WIFI_LOW_SET status = %d", status);
                             if (status == 0) rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_set_wcn_enable(void* req_pkt, uint16_t pkt_len) {
  // Choice 2, for example, sends the control word "wcn_enable_wlan".
  return ctrlChoice(__func__, req_pkt, pkt_len, kByteStatusReply, kWcnWords);
}

// ---- group 12 ------------------------------------------------------------

void* qendiag_fac_get_gpio_stus(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kGpioReply, 0, kFacResult,
                           [&](uint8_t* rsp) {
    const ata_msg_t answer = send_query_cmd("simtrayCard");
    // Text that does not parse counts as 0 and so takes the branch that looks at the message's
    // result.
    const int number = parse_int(answer.msg).value_or(0);
    MMI_LOG_AS(3, func, "msg.result:%d, msg.msg:%s, rt:%d", answer.result, answer.msg.c_str(),
               number);
    // Here the number says nothing about the tray, so the result decides: 0 gives status 0,
    // anything else 1. An unanswered query ends up here too, with result 1, as its text is the
    // word "simtrayCard".
    if (number == 0 || number == 1) {
      rsp[kFacResultOffset] = answer.result != 0 ? 1 : 0;
      return;
    }
    // For 4 to 7 the number alone fixes both bytes and the result is not consulted. A number
    // missing from the table, such as 2, leaves the reply as preset.
    for (const TrayState& s : kTrayStates) {
      if (s.number == number) {
        rsp[kFacResultOffset] = s.first;
        rsp[kFacTextOffset] = s.second;
      }
    }
  });
}

void* qendiag_fac_sdcard_test(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             if (sdcard_test()) rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_simcard_detect(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             // The case's own result code goes out instead of a plain 0 or 1,
                             // reduced to one byte in such a way that a failure cannot read as 0.
                             rsp[kFacResultOffset] =
                                 fac_result_status(run_case(24, "SIMCARD_DETECT"));
                           });
}

// ---- group 13 ------------------------------------------------------------

void* qendiag_fac_dev_info(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto id = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kDevInfoReply, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             if (id >= std::size(kDevInfoWords)) {
                               MMI_LOG_AS(5, func, "id error.");
                               return;
                             }
                             const ata_msg_t answer = send_query_cmd(kDevInfoWords[id]);
                             if (!fac_answered(answer)) {
                               MMI_LOG_AS(5, func, "error:at result:%d ", answer.result);
                               return;
                             }
                             fac_put_answer(rsp, kDevInfoReply, answer);
                           });
}

// ---- group 14 ------------------------------------------------------------

void* qendiag_fac_get_hwinfo(void* req_pkt, uint16_t pkt_len) {
  const auto item = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kHwinfoReply, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             if (item >= std::size(kHwinfoWords)) return;
                             const ata_msg_t answer = send_query_cmd(kHwinfoWords[item]);
                             if (!fac_answered(answer)) return;
                             fac_put_text(rsp, kHwinfoReply, kFacTextOffset, answer.msg,
                                          kHwinfoTextMax);
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_grdm_id(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kGrdmReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             const ata_msg_t answer = send_AT_cmd("GRDMTEST=0,0");
                             // The text goes with any result: the status says
                             // whether it passed.
                             rsp[kFacResultOffset] = fac_result_status(answer.result);
                             fac_put_text(rsp, kGrdmReply, kFacTextOffset, answer.msg);
                           });
}
