// Factory group 0, the phone-wide commands: memory and processor sizes,
// factory reset, the fuse flag and its check, the phone-information items,
// the camera calibration flag, the LED tip, sleep, the diag port, the
// factory-test flags, the NFC SIM choice, sync and the pressure test. The
// product records are in diag_fac_records.cpp, the key provisioning in
// diag_fac_provision.cpp.
#include "ata_qcom/diag_fac_system.h"

#include <cutils/properties.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "ata_qcom/diag_workers.h"
#include "fd_util.h"
#include "utils/customNvUtils.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/string_utils.h"

namespace {

using diag_request::get;

// ---- sizes -----------------------------------------------------------------

// Reply of 0/0 to 0/2: u32 value at 16, status at 20.
constexpr unsigned kSizeReply = 24;
// These replies keep a status of their own after the value and do not use the common result byte,
// which is why sizeReply passes 0 where other handlers pass kFacResult.
constexpr size_t kSizeValueOffset = 16;
constexpr size_t kSizeStatusOffset = 20;

// The query's answer (every "G" removed for the sizes, which come in G) as
// a whole decimal number of at least `min`; anything else (an unanswered
// query, a negative size, a text that is no number) is a value that cannot
// be read.
void* sizeReply(const char* func, void* req_pkt, uint16_t pkt_len, const char* words, long min,
                bool inG) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSizeReply, 0, 0, [&](uint8_t* rsp) {
    rsp[kSizeStatusOffset] = 1;
    const ata_msg_t answer = send_query_cmd(words);
    std::optional<long> value;
    if (fac_answered(answer)) {
      std::string text = answer.msg;
      if (inG) text.erase(std::remove(text.begin(), text.end(), 'G'), text.end());
      value = parse_decimal(text, -1, UINT32_MAX, true);
    }
    if (!value || *value < min) {
      fac_log_read_error(func);
      return;
    }
    diag_request::put<uint32_t>(rsp, kSizeValueOffset, static_cast<uint32_t>(*value));
    rsp[kSizeStatusOffset] = 0;
  });
}

// ---- fuse flag on the misc partition ---------------------------------------

constexpr const char kMiscPath[] = "/dev/block/bootdevice/by-name/misc";
// A byte offset from the start of the partition, 32 KiB in. It has to agree with whatever reads
// the flag at boot.
constexpr off_t kFuseFlagOffset = 32768;
constexpr char kFuseFlag[] = "QFPROMblown";
constexpr const char kFuseRegPath[] = "/proc/secboot_fuse_reg";
constexpr const char kFuseBlownValue[] = "0x303030";

// True once the flag's 11 bytes are on storage.
bool qendiag_write_misc() {
  unique_fd fd(open_cloexec(kMiscPath, O_RDWR));
  if (!fd.ok()) {
    MMI_LOGE("qendiag_write_misc:fail to open the misc path");
    return false;
  }
  if (lseek(fd.get(), kFuseFlagOffset, SEEK_SET) != kFuseFlagOffset) {
    MMI_LOGE("qendiag_write_misc:fail to fseek position");
    return false;
  }
  const size_t total = sizeof(kFuseFlag) - 1;
  const size_t count = write_counted(fd.get(), kFuseFlag, total);
  MMI_LOGI("commands is %d/%d", static_cast<int>(count), static_cast<int>(total));
  const bool written = count == total;
  // A flag that did not reach storage is not written: the next boot reads it.
  const bool synced = written && retry_eintr([&] { return fsync(fd.get()); }) == 0;
  return fd.reset() == 0 && synced;
}

// ---- phone information -----------------------------------------------------

constexpr unsigned kPhoneInfoReply = 149;
// Two limits apply to an item's text: at most 93 characters are put in the reply, but only a text
// of 128 or more is reported as failed. A text of 100 characters is therefore cut and still
// answered with result 0.
constexpr size_t kPhoneInfoMaxText = 93;
constexpr size_t kPhoneInfoMaxLength = 128;
// Stands in for a property that is not set. The phone-information handler compares with it to tell
// a missing value from a real one.
constexpr const char kUnknown[] = "unknown";
constexpr const char kVerifiedBoot[] = "ro.boot.verifiedbootstate";

// Where an item's text comes from. A new source needs its own case in phoneInfoText, or its items
// come back empty.
enum class InfoSource { kQuery, kProperty, kSerial, kTestResult, kVerifiedBoot };

// `name` is passed on for kQuery and kProperty items only. The serial and test-result rows leave
// it null, so their cases must not use it.
struct PhoneInfoItem {
  InfoSource source;
  const char* name;  // query words or property
};

// Indexed by item id.
const PhoneInfoItem kPhoneInfo[] = {
    {InfoSource::kQuery, "EMMCID"},
    {InfoSource::kQuery, "BoardID"},
    {InfoSource::kQuery, "CpuID"},
    {InfoSource::kProperty, "ro.vendor.build.display.qenid"},
    {InfoSource::kSerial, nullptr},
    {InfoSource::kTestResult, nullptr},
    {InfoSource::kQuery, "runintest"},
    {InfoSource::kProperty, "persist.vendor.keymaster.ready"},
    {InfoSource::kProperty, "atd.voucher.exist"},
    {InfoSource::kProperty, "atd.voucher.intact"},
    {InfoSource::kProperty, "persist.vendor.keybox.ready"},
    {InfoSource::kProperty, "ro.ril.factory_id"},
    {InfoSource::kVerifiedBoot, kVerifiedBoot},
    {InfoSource::kQuery, "CPUNAME"},
    {InfoSource::kQuery, "ANDROID"},
    {InfoSource::kProperty, "ro.build.display.id"},
    {InfoSource::kQuery, "YUNOS_BUILD_VERSION"},
    {InfoSource::kQuery, "YUNOS_MODEL"},
};
constexpr size_t kPhoneInfoCount = std::size(kPhoneInfo);

// The item's text; empty when its source did not answer.
std::string phoneInfoText(const PhoneInfoItem& item) {
  switch (item.source) {
    case InfoSource::kQuery: {
      const ata_msg_t answer = send_query_cmd(item.name);
      // An unanswered query gives an empty text, which the caller reports as a failure.
      return fac_answered(answer) ? answer.msg : std::string();
    }
    case InfoSource::kProperty:
      // An unset property comes back as "unknown", so the caller has to test for that word as well
      // as for an empty text.
      return property_text(item.name, kUnknown);
    case InfoSource::kSerial: {
      std::string sn;
      return interfaceUtils.get_SN(sn) ? sn : std::string();
    }
    case InfoSource::kTestResult:
      // The verdict is the text itself. A failed test still answers "fail" with result 0, because
      // the item was read.
      return interfaceUtils.getTestResultFromNV(11) ? "pass" : "fail";
    case InfoSource::kVerifiedBoot:
      // As with the test result, "FALSE" is a good read of a negative state and not a read
      // failure.
      return qendiag_verified_boot() ? "TRUE" : "FALSE";
  }
  // Reached only for a source outside the enum; the empty text makes the command fail.
  return std::string();
}

// ---- pressure test -----------------------------------------------------------

constexpr unsigned kPressureReply = 44;
// The request holds the case name in bytes 16 to 39 and the standard data from byte 40 on.
constexpr size_t kCaseNameOffset = 16;
constexpr size_t kCaseNameWidth = 24;
constexpr size_t kStandardDataOffset = kCaseNameOffset + kCaseNameWidth;

// ---- drive node --------------------------------------------------------------

constexpr unsigned kDriveNodeReply = 52;
// The operation byte is at 18 and the request's data fills 19 to 50. In the reply the data sits
// one byte later, at 20 to 51, which ends the 52-byte reply.
constexpr size_t kDriveNodeOpOffset = 18;
constexpr size_t kDriveNodeDataOffset = 19;
constexpr size_t kDriveNodeReplyData = 20;
constexpr size_t kDriveNodeDataSize = 32;

constexpr unsigned kShortReply = 17;

}  // namespace

bool qendiag_verified_boot() {
  const std::string state = property_text(kVerifiedBoot, kUnknown);
  MMI_LOGI("getprop ro.boot.verifiedbootstate phone_pro_info=%s  len=%d \n", state.c_str(),
           static_cast<int>(state.size()));
  // The match is exact, so "yellow", "orange" and the "unknown" of an unset property all count as
  // not verified.
  return state == "green";
}

bool qendiag_fuse_reg_blown(const char* text) {
  // strcasecmp must not be given a null pointer, so null is tested first and counts as not blown.
  return text != nullptr && strcasecmp(text, kFuseBlownValue) == 0;
}

int check_camera_cali_flag() {
  static const char kFlagFile[] = "/data/misc/camera/dualcam_flag.bin";
  unique_fd fd(open_cloexec(kFlagFile, O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("open %s fali", kFlagFile);
    return -1;
  }
  uint8_t flag = 0;
  // The byte is widened to int, so a stored 255 is returned as 255 and cannot be mistaken for the
  // -1 of a failed read.
  return read_fully(fd.get(), &flag, 1) == 1 ? flag : -1;
}

void* qendiag_fac_check_rom_size(void* req_pkt, uint16_t pkt_len) {
  return sizeReply(__func__, req_pkt, pkt_len, "ROM", 0, true);
}

void* qendiag_fac_check_ram_size(void* req_pkt, uint16_t pkt_len) {
  return sizeReply(__func__, req_pkt, pkt_len, "RAM", 0, true);
}

void* qendiag_fac_get_cpu_max_freq_size(void* req_pkt, uint16_t pkt_len) {
  return sizeReply(__func__, req_pkt, pkt_len, "CPU_Freq", 1, false);
}

void* qendiag_fac_write_fuse_flag(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, 21, 0, kFacResult, [](uint8_t* rsp) {
    // Result 0 promises that the flag has been synced to storage, not merely written.
    if (qendiag_write_misc()) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_read_phone_info(void* req_pkt, uint16_t pkt_len) {
  const auto id = get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kPhoneInfoReply, kU16Payload, kFacResult,
                           [id, func](uint8_t* rsp) {
                             // The id comes straight from the request, so this test has to stand
                             // before the table is indexed.
                             if (id >= kPhoneInfoCount) {
                               MMI_LOG_AS(5, func, "Factory: Unknown phone info cmd id: %d", id);
                               return;
                             }
                             // The text is put in the reply before it is judged. A reply for an
                             // unset property therefore carries "unknown" while the result byte is
                             // not cleared.
                             const std::string text = phoneInfoText(kPhoneInfo[id]);
                             fac_put_text(rsp, kPhoneInfoReply, kFacTextOffset, text,
                                          kPhoneInfoMaxText);
                             if (!text.empty() && text.size() < kPhoneInfoMaxLength &&
                                 text != kUnknown) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

void* qendiag_fac_check_fusing_flag(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, 24, 0, kFacResult, [func](uint8_t* rsp) {
    // Zero-filled, so the text is terminated even when the register text is short.
    char text[64] = {};
    if (read_file(kFuseRegPath, text, sizeof(text)) != 0) {
      fac_log_read_error(func);
      return;
    }
    MMI_LOG_AS(3, func, "SEC DAT  is %s", text);
    // Result 0 only says that the register was read. Whether the fuse is blown is told by the
    // text, "pass" or "fail".
    fac_put_text(rsp, 24, kFacTextOffset, qendiag_fuse_reg_blown(text) ? "pass" : "fail");
    rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_check_camera_flag(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, 28, 0, kFacResult, [](uint8_t* rsp) {
    const int flag = check_camera_cali_flag();
    // A missing or empty flag file leaves both the value and the result byte untouched.
    if (flag < 0) return;
    // The one flag byte is sent as a 32-bit value in bytes 20 to 23.
    diag_request::put<uint32_t>(rsp, 20, static_cast<uint32_t>(flag));
    rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_close_led_tip(void* req_pkt, uint16_t pkt_len) {
  const auto delay = get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, kU8Payload, kFacResult,
                           [delay](uint8_t* rsp) {
                             if (diag_schedule(diag_job::kLedTipClose, delay) == 0) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

void* qendiag_fac_late_sleep(void* req_pkt, uint16_t pkt_len) {
  const auto number = get<uint32_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, kU32Payload, kFacResult,
                           [number](uint8_t* rsp) {
                             // Large enough for the longest text: "power,sleep," has 12
                             // characters, an int at most 11, and the NUL makes 24.
                             char words[32];
                             snprintf(words, sizeof(words), "%s,%d", "power,sleep",
                                      static_cast<int>(number));
                             send_power_cmd(words);
                             // Set once the command has been handed over; the power command's own
                             // outcome is not part of the reply.
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_handle_drive_node(void* req_pkt, uint16_t pkt_len) {
  const auto op = get<uint8_t>(req_pkt, pkt_len, kDriveNodeOpOffset);
  // The length demanded below reaches only the operation byte, because operation 0 needs no data.
  // Operation 1 needs all 32 data bytes, so their presence is worked out separately here.
  const bool dataHeld =
      diag_request::holds(req_pkt, pkt_len, kDriveNodeDataOffset, kDriveNodeDataSize);
  const char* func = __func__;
  return qendiag_fac_reply(
      func, req_pkt, pkt_len, kDriveNodeReply, kDriveNodeOpOffset + 1, kFacResult,
      [op, dataHeld, func](uint8_t* rsp) {
        if (op == 0) {
          const std::string data(reinterpret_cast<const char*>(rsp + kDriveNodeReplyData),
                                 strnlen(reinterpret_cast<const char*>(rsp + kDriveNodeReplyData),
                                         kDriveNodeDataSize));
          MMI_LOG_AS(3, func, "read Driver node data  is %s", data.c_str());
          rsp[kFacResultOffset] = 0;
        } else if (op == 1 && dataHeld) {
          rsp[kFacResultOffset] = 0;
        } else {
          MMI_LOG_AS(3, func, "Now is not support");
        }
      });
}

void* qendiag_fac_write_ata_flag(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             send_ctrl_cmd("write_ataflag");
                             // As with sleep, the result tells that the command was sent and not
                             // how it ended.
                             rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_exit_velqari(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             rsp[kFacResultOffset] = fac_result_status(ctr_velqari(0, "exit_velqari"));
                           });
}

void* qendiag_fac_query_mmi_flag(void* req_pkt, uint16_t pkt_len) {
  const auto mode = get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, kU8Payload, kFacResult,
                           [mode](uint8_t* rsp) {
                             // to_string turns the byte into digits, so mode 3 asks "mode,3";
                             // appending the byte itself would add a raw character. The answer's
                             // text is not returned, only whether there was one.
                             if (fac_answered(send_query_cmd("mode," + std::to_string(mode)))) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

void* qendiag_fac_nfc_sim(void* req_pkt, uint16_t pkt_len) {
  const auto sim = get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  // A byte of 1 sends "nfc_sim,sim1".
  return fac_ctrl_status(__func__, req_pkt, pkt_len, kShortReply,
                         "nfc_sim,sim" + std::to_string(sim), kU8Payload);
}

void* qendiag_fac_pressure_test(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(
      func, req_pkt, pkt_len, kPressureReply, 0, kFacResult, [&](uint8_t* rsp) {
        // The reply echoes the case-name field, as far as the request holds it.
        const size_t held = std::min<size_t>(pkt_len - kCaseNameOffset, kCaseNameWidth);
        memcpy(rsp + kFacTextOffset, static_cast<const uint8_t*>(req_pkt) + kCaseNameOffset, held);
        std::string name = diag_request::text(req_pkt, pkt_len, kCaseNameOffset);
        // A name that fills all 24 bytes has no NUL of its own, so the text read from byte 16 can
        // run on into the standard data. Cutting it to the field's width drops that part.
        if (name.size() > kCaseNameWidth) name.resize(kCaseNameWidth);
        const std::string data = diag_request::text(req_pkt, pkt_len, kStandardDataOffset);
        // Both fields are required. The echoed name is already in the reply here, so the host sees
        // it even when the test is refused.
        if (name.empty() || data.empty()) return;
        // The data is handed over through this property, so it must be set before the case is run.
        // When property_set fails, for example on a value that is too long, the case is not
        // started with old data.
        if (property_set("persist.vendor.pressure.standard_data", data.c_str()) != 0) return;
        const std::string caseText = "case_name:" + name;
        MMI_LOG_AS(3, func, "case_name = %s", caseText.c_str());
        run_case(0, caseText.c_str());
        // Says that the case was run; its outcome is not reported here.
        rsp[kFacResultOffset] = 0;
      });
}
