// Factory group 4: the wifi and Bluetooth addresses, the production records
// of the customer's AT protocol, the omitted-item record and the hardware
// version in NV through the AT router; the reserved persistent flags
// through the device facade's factory NV store.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <iterator>
#include <string>
#include <vector>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "bsp/bspFactoryComm.h"
#include "factorynv/factoryNv.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace {

constexpr unsigned kSetReply = 17;
constexpr unsigned kFlagReply = 20;
constexpr unsigned kAddressReply = 23;
constexpr unsigned kRecordReply = 81;
constexpr unsigned kOmitReply = 2065;
constexpr unsigned kHwVersionReply = 49;
constexpr size_t kAddressBytes = 6;
constexpr size_t kRecordTextMax = 64;
constexpr size_t kOmitTextMax = 2048;
constexpr size_t kHwVersionMax = 32;

// The address commands by `which`: 0 wifi, 1 Bluetooth.
struct AddressKind {
  // Ends in a comma because the address text is appended directly to it.
  const char* setWord;
  const char* query;
};
// The row number is the value the host sends, so the order of the rows is part of the protocol.
const AddressKind kAddressKinds[] = {
    {"setwifiaddress,", "wifiaddress"},
    {"setbtaddress,", "btaddress"},
};

// One production record: how it is read (a raw AT word, or a query word
// when `readIsQuery`), the prefix its answer carries, and how it is written
// (a raw AT prefix, a control word when `writeIsCtrl`, or not at all).
struct ProductionRecord {
  const char* read;
  // Selects which router call reads the record. It has no meaning when `read` is null.
  bool readIsQuery;
  // Null when the answer is the bare value, as for the two IMEI queries.
  const char* answerPrefix;
  const char* write;
  bool writeIsCtrl;
};
const ProductionRecord kRecords[] = {
    {"SERIALNO=1,0", false, "+SERIALNO:1,", "SERIALNO=2,", false},
    {"PRODCODE=1,0", false, "+PRODCODE:1,", "PRODCODE=2,", false},
    {"RFBYCODE=1,1,0", false, "+RFBYCODE:1,", "RFBYCODE=2,1,", false},
    {"imei1", true, nullptr, "IMEITEST=2,", false},
    {"imei2", true, nullptr, "IMEITEST=4,", false},
    {"VERSNAME=1,1,0", false, "+VERSNAME:1,", "VERSNAME=2,1,", false},
    {"HEADINFO=1,0", false, "+HEADINFO:1,", nullptr, false},
    {"CONTROLN=1,1,0", false, "+CONTROLN:1,", "setPCBASN,", true},
    {"PRECONFG=1,0", false, "+PRECONFG:1,", "PRECONFG=2,", false},
    {"COFPDATA=1,0,0,0", false, "+COFPDATA:1,", "COFPDATA=2,0,0,", false},
    {"CALIDATE=1,0,0,0", false, "+CALIDATE:1,", "CALIDATE=2,", false},
    {nullptr, false, nullptr, "SIMDETEC=2,", false},
};
constexpr size_t kRecordCount = std::size(kRecords);

const ProductionRecord* productionRecord(uint8_t id) {
  // An id beyond the table gives null, which callers report in the same way as a record without
  // the wanted direction.
  return id < kRecordCount ? &kRecords[id] : nullptr;
}

// Used both for the colons of an address and for answer prefixes, so a prefix is not looked for
// only at the start of the text.
void eraseAll(std::string& text, const char* piece) {
  std::string p = piece;
  string_eraseALL(text, p);
}

// Six bytes as "0A:1B:2C:3D:4E:5F".
std::string addressText(const uint8_t* bytes) {
  std::string text;
  for (size_t i = 0; i < kAddressBytes; ++i) {
    // Two hex digits and the NUL; a byte never needs more than "FF".
    char pair[3];
    snprintf(pair, sizeof(pair), "%02X", bytes[i]);
    // The colon goes in front of each pair but the first, so six bytes give 17 characters with
    // none at the end.
    if (i > 0) text += ':';
    text += pair;
  }
  return text;
}

// At least the twelve hexadecimal digits of an address, first.
bool isAddressText(const std::string& text) {
  if (text.size() < 2 * kAddressBytes) return false;
  for (size_t i = 0; i < 2 * kAddressBytes; ++i) {
    if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The facade's store; the host builds the facade before the diag service
// starts, so it is read without a lock.
factoryNv* facadeNv() {
  bspFactoryComm* bsp = bspFactoryComm::getInstance();
  // Null when there is no facade. The store pointer itself may be null too, so callers test the
  // returned value before using it.
  return bsp != nullptr ? bsp->mFactoryNv : nullptr;
}

}  // namespace

void* qendiag_fac_wifi_bt_set(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSetReply, kU8Payload + kAddressBytes,
                           kFacResult, [&](uint8_t* rsp) {
    const auto* req = static_cast<const uint8_t*>(req_pkt);
    const uint8_t which = req[kFacHeaderSize];
    if (which >= std::size(kAddressKinds)) {
      MMI_LOG_AS(5, func, "oem id error.");
      return;
    }
    const std::string words = kAddressKinds[which].setWord + addressText(req + kU8Payload);
    MMI_LOG_AS(3, func, "cmd:%s", words.c_str());
    if (fac_answered(send_ctrl_cmd(words))) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_wifi_bt_get(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto which = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kAddressReply, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
    if (which >= std::size(kAddressKinds)) {
      MMI_LOG_AS(5, func, "oem id error.");
      return;
    }
    ata_msg_t answer = send_query_cmd(kAddressKinds[which].query);
    MMI_LOG_AS(3, func, "msg:%s", answer.msg.c_str());
    if (!fac_answered(answer)) return;
    // The stored field is NUL padded: a phone with no address answers only
    // padding, which must not read as FF:FF:FF:FF:FF:FF.
    std::string text = answer.msg.substr(0, answer.msg.find('\0'));
    eraseAll(text, ":");
    if (!isAddressText(text)) return;
    const std::vector<uint8_t> bytes = hexStringToVec(text);
    memcpy(rsp + kFacTextOffset, bytes.data(), kAddressBytes);
    rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_efs_serialJDM_read(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto id = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kRecordReply, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
    const ProductionRecord* record = productionRecord(id);
    // Refuses unknown ids and the record that can only be written, before its null read word could
    // be used.
    if (record == nullptr || record->read == nullptr) {
      MMI_LOG_AS(5, func, "oem id error.");
      return;
    }
    ata_msg_t answer = record->readIsQuery ? send_query_cmd(record->read)
                                           : send_AT_cmd(record->read);
    if (!fac_answered(answer)) return;
    // For record 0 an answer of "+SERIALNO:1,ABC" is reduced to "ABC".
    if (record->answerPrefix != nullptr) eraseAll(answer.msg, record->answerPrefix);
    // An answered command can still carry a refusal as its text. This test has to follow the
    // removal of the prefix, since "+SERIALNO:1,NG" would not match before it.
    if (answer.msg == "NG") return;
    fac_put_text(rsp, kRecordReply, kFacTextOffset, answer.msg, kRecordTextMax);
    rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_efs_serialJDM_write(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto id = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSetReply, kU8Payload, kFacResult,
                           [&](uint8_t* rsp) {
    const ProductionRecord* record = productionRecord(id);
    // Record 6 has no write word and is refused here along with unknown ids.
    if (record == nullptr || record->write == nullptr) {
      MMI_LOG_AS(5, func, "oem id error.");
      return;
    }
    // The text after the id byte is appended to the record's prefix as it stands: "ABC" for record
    // 0 gives "SERIALNO=2,ABC". Record 7 is the one that goes out as a control word,
    // "setPCBASN,ABC".
    const std::string words =
        record->write + diag_request::text(req_pkt, pkt_len, kU8Payload);
    const ata_msg_t answer = record->writeIsCtrl ? send_ctrl_cmd(words) : send_AT_cmd(words);
    if (fac_answered(answer)) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_efs_omit_read(void* req_pkt, uint16_t pkt_len) {
  const auto index = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kOmitReply, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
    // Index 0 selects a different form of the command and is not sent as an item number. Index 5
    // sends "FACPOMIT=1,0,5".
    ata_msg_t answer = send_AT_cmd(index != 0 ? "FACPOMIT=1,0," + std::to_string(index)
                                              : std::string("FACPOMIT=1,1,0"));
    // The result byte is taken from the router's own result, so a failure is passed on to the host
    // and not just left at the preset value. It is set before the return below for that reason.
    rsp[kFacResultOffset] = fac_result_status(answer.result);
    if (!fac_answered(answer)) return;
    eraseAll(answer.msg, "+FACPOMIT:1,");
    fac_put_text(rsp, kOmitReply, kFacTextOffset, answer.msg, kOmitTextMax);
  });
}

void* qendiag_fac_efs_omit_write(void* req_pkt, uint16_t pkt_len) {
  const auto index = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kSetReply, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
    const std::string text = diag_request::text(req_pkt, pkt_len, kU16Payload);
    // The same split as in the read: index 5 with the text "X" sends "FACPOMIT=2,0,5,X", while
    // index 0 sends "FACPOMIT=2,1,X".
    const std::string words = index != 0
                                  ? "FACPOMIT=2,0," + std::to_string(index) + "," + text
                                  : "FACPOMIT=2,1," + text;
    rsp[kFacResultOffset] = fac_result_status(send_AT_cmd(words).result);
  });
}

void* qendiag_fac_nv_hwversion_read(void* req_pkt, uint16_t pkt_len) {
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kHwVersionReply, 0, kFacResult,
                           [](uint8_t* rsp) {
    const ata_msg_t answer = send_query_cmd("READ_HWVERSION_NV");
    // Set before the answer is tested, so the host also gets the router's status when there is no
    // version text.
    rsp[kFacResultOffset] = fac_result_status(answer.result);
    if (fac_answered(answer)) {
      fac_put_text(rsp, kHwVersionReply, kFacTextOffset, answer.msg, kHwVersionMax);
    }
  });
}

void* qendiag_fac_nv_hwversion_write(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSetReply, 0, kFacResult,
                           [&](uint8_t* rsp) {
    // This command has no selector, so the version text starts right after the header.
    const std::string text = diag_request::text(req_pkt, pkt_len, kFacHeaderSize);
    MMI_LOG_AS(5, func, "data:%s", text.c_str());
    if (fac_answered(send_ctrl_cmd("setHwVersionNv," + text))) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_persist_fac_flag_read(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto index = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kFlagReply, kU16Payload, kFacResult,
                           [&](uint8_t* rsp) {
    MMI_LOG_AS(3, func, "mode_index:%x ", index);
    factoryNv* nv = facadeNv();
    // The reply has no field for a flag value; the host learns only whether the store returned
    // true. A missing store counts as a failure.
    if (nv != nullptr && nv->get_fac_flag_custor_reserved(index, 0, 1)) {
      rsp[kFacResultOffset] = 0;
    }
  });
}

void* qendiag_persist_fac_flag_write(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto index = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  // The flag type is the single byte after the two-byte index, which is why the demanded length is
  // one more than kU16Payload.
  const auto type = diag_request::get<uint8_t>(req_pkt, pkt_len, kU16Payload);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kFlagReply, kU16Payload + 1, kFacResult,
                           [&](uint8_t* rsp) {
    MMI_LOG_AS(3, func, "flag_type:%x", type);
    MMI_LOG_AS(3, func, "mode_index:%x ", index);
    factoryNv* nv = facadeNv();
    // Result 0 needs both a store and a true return from it; otherwise the result byte is left
    // alone.
    if (nv != nullptr && nv->set_fac_flag_for_custor_reserved(index, type, 0)) {
      rsp[kFacResultOffset] = 0;
    }
  });
}
