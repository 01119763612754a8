// Diag command 54: the station command set, one row per command over a few
// action shapes (query answer, query verdict, test case, power or ctrl
// words), and the commands with actions of their own.
#include "ata_qcom/diag_station.h"

#include <cutils/properties.h>
#include <diagpkt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_carrier.h"
#include "ata_qcom/diag_handlers.h"
#include "ata_qcom/diag_request.h"
#include "ata_qcom/diag_workers.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

namespace {

constexpr uint16_t kStationCmdCode = 54;
constexpr size_t kCmdOffset = 4;
constexpr size_t kWordLenOffset = 6;
constexpr size_t kWordSizeOffset = 8;
constexpr size_t kWordOffset = 10;
constexpr size_t kValueOffset = 12;
// The 12 bytes ahead of the value plus its closing NUL. A 5-character value makes an 18-byte
// packet, and an empty one still takes 13 bytes.
constexpr size_t kReplyFraming = 13;
// Longer values are cut to this length, not refused, so the largest reply is 511 + 13 = 524 bytes.
constexpr size_t kValueMax = 511;
constexpr uint16_t kWordMax = 100;  // a word length of 100 or more starts nothing

// Declared ahead because the action type takes a row and the row in turn holds an action.
struct station_cmd;
// Fills the value; false refuses the request (error reply 20).
typedef bool (*station_action)(const station_cmd& row, const void* req, uint16_t len,
                               std::string* value);

// Ties a command number to an action shared by several rows. Actions that need no text have
// nullptr in words and must not read it; only wlanNv uses the note.
struct station_cmd {
  uint16_t cmd;
  station_action action;
  const char* words;  // the words, case name, property or command the action uses
  const char* note = nullptr;
};

// An answer counts only when it passed: the words of an unanswered message
// are still in it, and must not reach the station as a value.
std::string answeredText(const ata_msg_t& answer) {
  return answer.result == 0 ? answer.msg : std::string();
}

bool queryAnswer(const station_cmd& row, const void*, uint16_t, std::string* value) {
  *value = answeredText(send_query_cmd(row.words));
  return true;
}

// Drops the text and judges by the result code alone. "fail" is a value like any other, so the
// reply's status word is 0 for both verdicts.
bool queryVerdict(const station_cmd& row, const void*, uint16_t, std::string* value) {
  *value = send_query_cmd(row.words).result == 0 ? "ok" : "fail";
  return true;
}

// The SIM tray answer is a flag: "1" when the query did not pass.
bool queryTray(const station_cmd& row, const void*, uint16_t, std::string* value) {
  *value = send_query_cmd(row.words).result != 0 ? "1" : "0";
  return true;
}

// Cases are handed over; their results are not the station's answer.
bool testCase(const station_cmd& row, const void*, uint16_t, std::string* value) {
  // The command number goes along with the name, so commands 18 and 19, which both say "stop",
  // still differ in this argument. FTM command 3 passes 0 here.
  run_case(row.cmd, row.words);
  *value = "ok";
  return true;
}

bool powerWords(const station_cmd& row, const void*, uint16_t, std::string* value) {
  // Runs in the handler's own thread, so the reply is not even allocated until this call returns;
  // systemIdle uses a worker instead.
  send_power_cmd(row.words);
  *value = "ok";
  return true;
}

bool ctrlWords(const station_cmd& row, const void*, uint16_t, std::string* value) {
  send_ctrl_cmd(row.words);
  *value = "ok";
  return true;
}

bool atWord(const station_cmd& row, const void*, uint16_t, std::string* value) {
  *value = answeredText(send_AT_cmd(row.words));
  return true;
}

bool velqariWords(const station_cmd& row, const void*, uint16_t, std::string* value) {
  ctr_velqari(row.cmd, row.words);
  *value = "ok";
  return true;
}

bool systemIdle(const station_cmd&, const void*, uint16_t, std::string* value) {
  diag_schedule(diag_job::kIdle);
  *value = "ok";
  return true;
}

bool factorySn(const station_cmd& row, const void*, uint16_t, std::string* value) {
  char sn[PROPERTY_VALUE_MAX] = {0};
  // An unset property answers the word "invalid" with status 0, unlike ataManual, whose empty
  // default leads to status 1.
  property_get(row.words, sn, "invalid");
  MMI_LOGI("FTM_SYSINFO_SN,sn:%s", sn);
  *value = sn;
  return true;
}

bool ataManual(const station_cmd& row, const void*, uint16_t, std::string* value) {
  char manual[PROPERTY_VALUE_MAX] = {0};
  property_get(row.words, manual, "");
  MMI_LOGI("get persist.vendor.sys.ata_manual:%s", manual);
  *value = manual;
  return true;
}

bool sdcard(const station_cmd&, const void*, uint16_t, std::string* value) {
  *value = sdcard_test() ? "ok" : "fail";
  return true;
}

bool eraseUserdata(const station_cmd&, const void*, uint16_t, std::string*) {
  do_erase_userdata();
}

bool carrierSwitch(const station_cmd&, const void* req, uint16_t len, std::string* value) {
  uint16_t wordLen = 0;
  uint16_t size = 0;
  if (!diag_request::read(req, len, kWordLenOffset, &wordLen) ||
      !diag_request::read(req, len, kWordSizeOffset, &size)) {
    return false;
  }
  MMI_LOGI("pack len = %d ,size=%d", wordLen, size);
  *value = "ok";
  if (wordLen >= kWordMax) return true;
  if (!diag_request::holds(req, len, kWordOffset, wordLen)) return false;
  char word[sizeof(cmd_data)] = {0};
  memcpy(word, static_cast<const uint8_t*>(req) + kWordOffset, wordLen);
  // Such a word would select a package it does not name: it starts nothing,
  // and the request is still answered "ok".
  if (!carrier_word_ok(word)) {
    MMI_LOGE("carrier word refused: empty or holds a line end");
    return true;
  }
  {
    // Waits for a running switch: it reads the word across its three steps.
    std::lock_guard<std::mutex> guard(cmd_data_lock);
    memcpy(cmd_data, word, sizeof(cmd_data));
  }
  diag_schedule(diag_job::kCarrierSwitch);
  return true;
}

bool currentCarrier(const station_cmd&, const void*, uint16_t, std::string* value) {
  char carrier[100] = {0};
  // Without the flag the buffer stays empty, and the reply then has length 0 and status 1.
  if (getSwichFacotryFlag()) getCurrentFactory(carrier);
  *value = carrier;
  return true;
}

bool wifiProp(const station_cmd&, const void*, uint16_t, std::string* value) {
  wifi_set_prop();
  *value = "ok";
  return true;
}

bool runinResult(const station_cmd&, const void*, uint16_t, std::string* value) {
  *value = std::to_string(interfaceUtils.getOffsetRuninFalg(interfaceUtils.mRuninResultOffset));
  MMI_LOGI("FTM_aging_nv:%s", value->c_str());
  return true;
}

// The exit status of `command`, -1 when it did not run to an exit.
int runStatus(const char* command) {
  // system() returns a wait status, not an exit code: a command that exits with 1 gives 256, which
  // WEXITSTATUS turns back into 1. A command ended by a signal has no exit code and counts as -1.
  const int rc = system(command);
  return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The row's copy command; its note names the log line.
bool wlanNv(const station_cmd& row, const void*, uint16_t, std::string* value) {
  const int status = runStatus(row.words);
  // Pushes the copied file to storage before the result is reported.
  sync();
  MMI_LOGI("%s status = %d", row.note, status);
  *value = status == 0 ? "ok" : "fail";
  return true;
}

// Numbers not listed get no reply.
const station_cmd kStationCommands[] = {
    {0, queryAnswer, "EMMCID"},
    {1, queryAnswer, "battery,current"},
    {2, systemIdle, nullptr},
    {3, queryAnswer, "battery,voltage"},
    {4, queryAnswer, "battery,capacity"},
    {5, testCase, "HMIC_EARPIECE_LOOPBACK"},
    {6, testCase, "HMIC_HSPK_LOOPBACK"},
    {7, testCase, "HMIC_EARSPK_LOOPBACK"},
    {10, testCase, "EARMIC_EARPIECE_LOOPBACK"},
    {11, testCase, "EARMIC_EARSPK_LOOPBACK"},
    {12, testCase, "EARMIC_HSPK_LOOPBACK"},
    {13, testCase, "PREMIC_EARPIECE_LOOPBACK"},
    {14, powerWords, "power,poweroff"},
    {15, testCase, "Vibrator"},
    {16, factorySn, "persist.vendor.radio.factory_sn"},
    {17, queryAnswer, "version"},
    {18, testCase, "stop"},
    {19, testCase, "stop"},
    {20, testCase, "PREMIC_EARSPK_LOOPBACK"},
    {21, queryVerdict, "headset"},
    {22, ctrlWords, "write_ataflag"},
    {23, sdcard, nullptr},
    {24, testCase, "SIMCARD_DETECT"},
    {25, queryVerdict, "simIsOk,0"},
    {26, queryVerdict, "simIsOk,1"},
    {48, testCase, "SPEAKER_TEST"},
    {56, eraseUserdata, nullptr},
    {58, carrierSwitch, nullptr},
    {59, currentCarrier, nullptr},
    {60, wifiProp, nullptr},
    {62, queryTray, "simtrayIsOk"},
    {70, queryAnswer, "sensor,acc"},
    {71, queryAnswer, "sensor,pro"},
    {72, queryAnswer, "sensor,gyro"},
    {73, queryAnswer, "sensor,mag"},
    {74, queryAnswer, "sensor,sar"},
    {76, atWord, "GRDMTEST=0,0"},
    {80, runinResult, nullptr},
    {81, ataManual, "persist.vendor.sys.ata_manual"},
    {82, queryAnswer, "battery,id"},
    {88, powerWords, "power,reboot"},
    {89, velqariWords, "exit_velqari"},
    {90, wlanNv,
     "cp /mnt/vendor/persist/WCNSS_qcom_wlan_nv_l.bin /mnt/vendor/persist/WCNSS_qcom_wlan_nv.bin",
     "FTM_WIFI_LOW_SET"},
    {91, wlanNv,
     "cp /mnt/vendor/persist/WCNSS_qcom_wlan_nv_h.bin /mnt/vendor/persist/WCNSS_qcom_wlan_nv.bin",
     "FTM_WIFI_HIGH_SET"},
};

// Nothing in the library stores into it; get_value reads it on several
// threads.
std::unordered_map<std::string, std::string> fac_value_map;
std::mutex fac_value_lock;

// The numbers have gaps (8 and 9, for example), so rows are searched for and not indexed. The
// first match wins, so a number entered twice would use its upper row.
const station_cmd* findCommand(uint16_t cmd) {
  for (const station_cmd& row : kStationCommands) {
    if (row.cmd == cmd) return &row;
  }
  return nullptr;
}

}  // namespace

// The lock is needed even for reading, since operator[] inserts a missing key. The result is
// copied out while the lock is still held.
std::string get_value(std::string key) {
  std::lock_guard<std::mutex> guard(fac_value_lock);
  return fac_value_map[key];
}

std::string get_value(const char* key) {
  // The explicit std::string selects the other overload; passing key as it is would call this
  // function again without end.
  return key != nullptr ? get_value(std::string(key)) : std::string();
}

void wifi_set_prop() {
  // system() waits for insmod to finish, so the service is requested only after the load attempt.
  // Neither outcome is checked.
  system("insmod /vendor/lib/modules/wlan.ko con_mode=5");
  property_set("ctl.start", "ptt_ffbm");
  MMI_LOGI("wifi_set_prop is ok\n");
}

// Finds the row, lets its action fill the value, then builds the reply around it. The action comes
// first because the packet's size depends on the value, so its effect stands even when no packet
// can be obtained afterwards.
void* get_usb_serialno(void* req_pkt, uint16_t pkt_len) {
  uint16_t cmd = 0;
  if (!diag_request::read(req_pkt, pkt_len, kCmdOffset, &cmd)) {
    return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
  }
  MMI_LOGI("\n  [%s] start to process FTM_CMD_ID iCmd=%d\n", __func__, cmd);
  const station_cmd* row = findCommand(cmd);
  // An unknown number is met with silence, while a request too short or refused by its action gets
  // an error reply.
  if (row == nullptr) return nullptr;
  std::string value;
  if (!row->action(*row, req_pkt, pkt_len, &value)) {
    return diagpkt_err_rsp(DIAG_CMD_BAD_PARAMETER, req_pkt, pkt_len);
  }
  if (value.size() > kValueMax) value.resize(kValueMax);

  const size_t length = value.size() + kReplyFraming;
  uint8_t* rsp = diag_request::reply(kStationCmdCode, length);
  if (rsp == nullptr) {
    MMI_LOGE("ftm_read_file: diagpkt_subsys_alloc failed");
    return nullptr;
  }
  diag_request::put<uint16_t>(rsp, kCmdOffset, cmd);
  diag_request::put<uint16_t>(rsp, 6, static_cast<uint16_t>(value.size()));
  diag_request::put<uint16_t>(rsp, 10, value.empty() ? 1 : 0);
  // The NUL behind the value and the word at offset 8 are not written here: they are zeros left by
  // diag_request::reply.
  memcpy(rsp + kValueOffset, value.data(), value.size());
  return rsp;
}
