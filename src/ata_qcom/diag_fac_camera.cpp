// Factory groups 18 and 19: the camera results of the test application come
// through the AT router, the iris items from the driver-node class.
#include "ata_qcom/diag_fac_camera.h"

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>

#include <climits>
#include <mutex>
#include <string>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "conf/interfaceConf.h"
#include "fd_util.h"
#include "hal/drivernode.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

// Answers camera and iris requests with fixed-size replies whose result byte turns 0 on success.
// The handlers pass a lambda to qendiag_fac_reply, directly or through a helper, and the lambda
// fetches the value and fills the reply. Calibration verdicts and application starts go through
// the AT router, iris values through mDrivernode, and the VR check through a file. mDrivernode is
// the state shared between handlers and is null until getDriverNode has run, so the iris lambdas
// call that first.
drivernode* mDrivernode = nullptr;

namespace {

constexpr unsigned kIrisCameraReply = 36;
constexpr size_t kIrisCameraText = 16;
constexpr const char kVRCheckFile[] = "/custom/VRCheck.txt";
constexpr size_t kVRCheckMax = 64;
constexpr const char kNotTest[] = "NotTest";

// Calibration verdicts: 0 passed, 2 never tested, 1 otherwise.
uint8_t verdictStatus(const ata_msg_t& answer) {
  // Result 0 decides first, whatever the text says. A message nobody answered still carries its
  // own words, such as "flash_result", which differ from "NotTest" and so give 1.
  if (fac_answered(answer)) return 0;
  return answer.msg == kNotTest ? 2 : 1;
}

// Null `words` means that the request named no known verdict: nothing is sent and the result byte
// keeps its preset value.
void* verdictReply(const char* func, void* req_pkt, uint16_t pkt_len, size_t need,
                   const char* words) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, kStatusReply, need, kFacResult,
                           [&](uint8_t* rsp) {
                             if (words == nullptr) return;
                             rsp[kFacResultOffset] = verdictStatus(send_query_cmd(words));
                           });
}

// One iris getter whose text is a number: any text read is a reading, its
// leading decimal number (0 without digits) as a byte at 17.
void* irisValue(const char* func, void* req_pkt, uint16_t pkt_len,
                std::string (drivernode::*get)()) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [&](uint8_t* rsp) {
                             getDriverNode();
                             const std::string text = (mDrivernode->*get)();
                             if (text.empty()) return;
                             rsp[kFacTextOffset] = static_cast<uint8_t>(parse_int(text).value_or(0));
                             rsp[kFacResultOffset] = 0;
                           });
}

// Switch 1 starts the application, 0 stops it; other values send nothing.
void* startApk(const char* func, void* req_pkt, uint16_t pkt_len, const std::string& word) {
  const auto on = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kStatusReply, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
                             if (on > 1) return;
                             // For example "start_camera_raw_apk,1" starts and
                             // "start_camera_raw_apk,0" stops.
                             const std::string words = word + (on == 1 ? ",1" : ",0");
                             if (fac_answered(send_ctrl_cmd(words))) rsp[kFacResultOffset] = 0;
                           });
}

}  // namespace

void getDriverNode() {
  // A host may have set its own object first: it is kept, not replaced.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (mDrivernode == nullptr) mDrivernode = new drivernode(new interfaceConf());
}

bool readVRCheckFile() {
  unique_fd fd(open_cloexec(kVRCheckFile, O_RDONLY));
  if (!fd.ok()) {
    perror(kVRCheckFile);
    return false;
  }
  char buf[kVRCheckMax + 1] = {};
  const ssize_t n = read_fully(fd.get(), buf, kVRCheckMax);
  // A C text: what follows a NUL is not part of the verdict.
  const std::string text(buf, strnlen(buf, n > 0 ? static_cast<size_t>(n) : 0));
  MMI_LOGI("%s VRCheck is %s\n", kVRCheckFile, text.c_str());
  // The whole text, not a prefix of it: "o" is not a verdict.
  return text.size() == 2 && strncasecmp(text.c_str(), "ok", 2) == 0;
}

// ---- group 18 ------------------------------------------------------------

void* qendiag_fac_check_VR_status(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             if (readVRCheckFile()) rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_check_flashlight_cali_status(void* req_pkt, uint16_t pkt_len) {
  return verdictReply(__func__, req_pkt, pkt_len, 0, "flash_result");
}

void* qendiag_fac_check_camera_cali_status(void* req_pkt, uint16_t pkt_len) {
  const auto kind = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize, 2);
  // Kind 1 asks for the verification verdict and kind 0 for the calibration verdict. Another kind
  // gives null, for which verdictReply sends no query. The 2 passed to the read above is neither
  // kind.
  const char* words = kind == 1 ? "verify_result" : kind == 0 ? "calib_result" : nullptr;
  return verdictReply(__func__, req_pkt, pkt_len, kU16Payload, words);
}

void* qendiag_fac_check_camera_iris_camera_status(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kIrisCameraReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             getDriverNode();
                             const std::string text = mDrivernode->get_Iris_Camera();
                             // No text means no camera information, so the status stays as preset.
                             if (text.empty()) return;
                             // Copies at most 16 bytes and adds no NUL; a longer text is cut.
                             fac_put_text(rsp, kIrisCameraReply, kFacTextOffset, text,
                                          kIrisCameraText);
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_check_camera_infrared_led_status(void* req_pkt, uint16_t pkt_len) {
  return irisValue(__func__, req_pkt, pkt_len, &drivernode::get_Iris_InfraredLed);
}

void* qendiag_fac_check_camera_Iris_register(void* req_pkt, uint16_t pkt_len) {
  return irisValue(__func__, req_pkt, pkt_len, &drivernode::get_Iris_register);
}

void* qendiag_fac_check_camera_Iris_recognition(void* req_pkt, uint16_t pkt_len) {
  return irisValue(__func__, req_pkt, pkt_len, &drivernode::get_Iris_recognition);
}

void* qendiag_fac_start_camera_cali_apk(void* req_pkt, uint16_t pkt_len) {
  return startApk(__func__, req_pkt, pkt_len, "start_camera_cali_apk");
}

void* qendiag_fac_start_camera_verify_apk(void* req_pkt, uint16_t pkt_len) {
  return startApk(__func__, req_pkt, pkt_len, "start_camera_verify_apk");
}

void* qendiag_fac_start_camera_raw_apk(void* req_pkt, uint16_t pkt_len) {
  return startApk(__func__, req_pkt, pkt_len, "start_camera_raw_apk");
}
