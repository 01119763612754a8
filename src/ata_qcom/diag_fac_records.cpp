// Factory group 0, the commands on custom-NV records: the diag port switch,
// the single-SIM flag of the product record, and the CID and MID records.
#include <string.h>

#include <string>

#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "utils/customNvUtils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace {

constexpr unsigned kRecordReply = 52;
constexpr size_t kRecordTextOffset = 16;
constexpr size_t kRecordTextWidth = 32;
// The read reply: the field's first 31 bytes from 17, its 32nd at 48.
constexpr size_t kRecordLastByteOffset = 48;

// A write request holds the whole field: one that ends inside it is
// refused by the length rule, and the record is left as it was.
constexpr size_t kRecordWriteNeed = kRecordTextOffset + kRecordTextWidth;

// The request's text field, the 32 bytes from 16.
std::string recordText(const void* req_pkt) {
  return std::string(static_cast<const char*>(req_pkt) + kRecordTextOffset, kRecordTextWidth);
}

// The text up to its first NUL, for the log.
std::string shown(const std::string& field) { return std::string(field.c_str()); }

// `kind` names the record in the log line: "cid" or "mid".
void* writeRecordText(const char* func, void* req_pkt, uint16_t pkt_len, const char* kind,
                      bool (customNvUtils::*set)(std::string)) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, kStatusReply, kRecordWriteNeed, kFacResult,
                           [&](uint8_t* rsp) {
                             const std::string text = recordText(req_pkt);
                             MMI_LOG_AS(3, func, "oem_write_%s %s=%s", kind,
                                           kind, shown(text).c_str());
                             if ((oemUtils.*set)(text)) rsp[kFacResultOffset] = 0;
                           });
}

// Record is deduced from the getter passed in, so the CID and MID getters may fill different
// types. Whatever the type, it must be plain data of at least 32 bytes, because it is cleared with
// memset and read back as raw bytes.
template <typename Record>
void* readRecordText(const char* func, void* req_pkt, uint16_t pkt_len,
                     bool (customNvUtils::*get)(Record&)) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, kRecordReply, 0, kFacResult,
                           [&](uint8_t* rsp) {
                             Record record;
                             // Bytes the getter does not fill then go out as zeros and not as
                             // stack contents.
                             memset(&record, 0, sizeof(record));
                             if (!(oemUtils.*get)(record)) {
                               MMI_LOG_AS(5, func, "oem_read_cid get_cid fail");
                               return;
                             }
                             const auto* field = reinterpret_cast<const uint8_t*>(&record);
                             // The field goes out in two pieces that meet: bytes 0 to 30 land on
                             // offsets 17 to 47, and byte 31 lands on 48.
                             memcpy(rsp + kFacTextOffset, field, kRecordTextWidth - 1);
                             rsp[kRecordLastByteOffset] = field[kRecordTextWidth - 1];
                             rsp[kFacResultOffset] = 0;
                           });
}

}  // namespace

// The port is switched inside the reply body, so the result byte can report whether disableDiag
// returned true.
void* qendiag_fac_oem_close_diag(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             if (oemUtils.disableDiag(true)) rsp[kFacResultOffset] = 0;
                           });
}

// The value is fixed to "1" and nothing is taken from the request, so this command can set the
// flag but not clear it.
void* qendiag_fac_oem_write_singlesim_flag(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [](uint8_t* rsp) {
                             if (oemUtils.setSingleSimFlag("1")) rsp[kFacResultOffset] = 0;
                           });
}

void* qendiag_fac_oem_read_singlesim_flag(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kStatusReply, 0, kFacResult,
                           [func](uint8_t* rsp) {
                             const std::string flag = shown(oemUtils.getSingleSimFlag());
                             // Read as atoi reads it: "1" followed by other
                             // bytes is 1.
                             if (parse_int(flag).value_or(0) == 1) {
                               MMI_LOG_AS(3, func, "oem read OK cid=%s", flag.c_str());
                               rsp[kFacResultOffset] = 0;
                             } else {
                               MMI_LOG_AS(5, func, "oem read error.");
                             }
                           });
}

void* qendiag_fac_oem_write_cid(void* req_pkt, uint16_t pkt_len) {
  return writeRecordText(__func__, req_pkt, pkt_len, "cid", &customNvUtils::set_cid_string);
}

void* qendiag_fac_oem_write_mid(void* req_pkt, uint16_t pkt_len) {
  return writeRecordText(__func__, req_pkt, pkt_len, "mid", &customNvUtils::set_mid_string);
}

void* qendiag_fac_oem_read_cid(void* req_pkt, uint16_t pkt_len) {
  return readRecordText(__func__, req_pkt, pkt_len, &customNvUtils::get_cid);
}

void* qendiag_fac_oem_read_mid(void* req_pkt, uint16_t pkt_len) {
  return readRecordText(__func__, req_pkt, pkt_len, &customNvUtils::get_mid);
}
