// Factory group 2: the product identity. Serial numbers through the
// factory-interface client, the product record's fields, the colour and the
// SKU texts through the custom-NV records, the readings through AT query
// words.
#include <stddef.h>
#include <string.h>

#include <iterator>
#include <string>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "utils/customNvUtils.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/mmi_log.h"

namespace {

using COLOR_ID = customNvUtils::COLOR_ID;
using CUSTOM_PRODUCT_INFO = customNvUtils::CUSTOM_PRODUCT_INFO;
using SKU_ID = customNvUtils::SKU_ID;

constexpr unsigned kSetReply = 17;
// The text starts at byte 17 and may take a whole 32-byte field: 17 + 32 = 49.
constexpr unsigned kGetReply = 49;
constexpr unsigned kSkuSetReply = 20;
// Holds the 16 bytes from 17 to 32, with three bytes to spare.
constexpr unsigned kRecordTextReply = 36;
constexpr size_t kIdOffset = kFacHeaderSize;
constexpr size_t kValueOffset = kFacHeaderSize + 1;
constexpr size_t kFieldWidth = 32;       // product record fields
constexpr size_t kShortFieldWidth = 16;  // colour and SKU texts
constexpr size_t kCaliFlagCount = 14;

// The factory-interface setters of ids 0, 1, 9, 10 and 11.
using SnSetter = bool (factoryInterfaceUtils::*)(std::string&);

// One item of the set and get commands: how the set stores it (a
// factory-interface setter, or the product record's field at `field`) and
// the query word the get sends.
struct OemItem {
  SnSetter setter;
  size_t field;  // offset in CUSTOM_PRODUCT_INFO when there is no setter
  const char* query;
};
constexpr size_t kNoField = SIZE_MAX;
const OemItem kOemItems[] = {
    {&factoryInterfaceUtils::set_SN, kNoField, "sn"},
    {&factoryInterfaceUtils::set_PhoneSN, kNoField, "phonesn"},
    {nullptr, kNoField, "qenCali"},
    {nullptr, offsetof(CUSTOM_PRODUCT_INFO, meid), "meid"},
    {nullptr, offsetof(CUSTOM_PRODUCT_INFO, imei), "imei1"},
    {nullptr, offsetof(CUSTOM_PRODUCT_INFO, imei) + kFieldWidth, "imei2"},
    {nullptr, offsetof(CUSTOM_PRODUCT_INFO, btAddress), "btaddress"},
    {nullptr, offsetof(CUSTOM_PRODUCT_INFO, wlanAddress), "wifiaddress"},
    {nullptr, offsetof(CUSTOM_PRODUCT_INFO, singleSimFlag), "singlesim"},
    {&factoryInterfaceUtils::set_CustomerSN, kNoField, "customersn"},
    {&factoryInterfaceUtils::set_OemPhoneSn, kNoField, "oemphonesn"},
    {&factoryInterfaceUtils::set_OemCountryCode, kNoField, "oemcountrycode"},
};
constexpr size_t kOemItemCount = std::size(kOemItems);
constexpr uint8_t kCaliFlagsId = 2;

const OemItem* oemItem(uint8_t id) { return id < kOemItemCount ? &kOemItems[id] : nullptr; }

// The request bytes the set of `id` reads: the flags, a whole field, or the
// id and a text that ends with the request.
size_t oemSetNeed(const void* req_pkt, uint16_t pkt_len) {
  // A request too short to hold the id reads as 0xFF, which is outside the table. The need is then
  // kValueOffset, more than such a request holds.
  const auto id = diag_request::get<uint8_t>(req_pkt, pkt_len, kIdOffset, 0xFF);
  const OemItem* item = oemItem(id);
  // Tested before the setter, because the flags row has none either and would otherwise demand 32
  // value bytes in place of 14.
  if (id == kCaliFlagsId) return kValueOffset + kCaliFlagCount;
  if (item != nullptr && item->setter == nullptr) return kValueOffset + kFieldWidth;
  return kValueOffset;
}

// "setQenCali," and each flag byte in decimal followed by ",".
std::string caliFlagsWord(const uint8_t* flags) {
  std::string words = "setQenCali,";
  for (size_t i = 0; i < kCaliFlagCount; ++i) words += std::to_string(flags[i]) + ",";
  return words;
}

void putCaliFlags(uint8_t* rsp, std::string text) {
  // The commas are dropped and each remaining character becomes one byte: "1,0,1" turns into "101"
  // and then the bytes 1, 0, 1. Any character other than '1', a line end included, is stored as 0.
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  // Stops after 32 bytes, which is exactly what the 49-byte reply has left from byte 17.
  for (size_t i = 0; i < digits.size() && i < kFieldWidth; ++i) {
    rsp[kFacTextOffset + i] = digits[i] == '1' ? 1 : 0;
  }
}

// The query answer up to its first line end, the position logged under
// `func`.
std::string firstLine(const char* func, const std::string& text) {
  // Only the pair counts as a line end: "123\r\nOK" has pos 3 and gives "123", while a lone "\n"
  // stays in the text.
  const size_t pos = text.find("\r\n");
  MMI_LOG_AS(3, func, "pos: %d", pos == std::string::npos ? -1 : static_cast<int>(pos));
  return pos == std::string::npos ? text : text.substr(0, pos);
}

// The text at `offset` for a log line: its bytes up to a NUL, at most
// `width`, as far as the request holds them.
std::string shownText(const void* req_pkt, uint16_t pkt_len, size_t offset, size_t width) {
  std::string text = diag_request::text(req_pkt, pkt_len, offset);
  return text.size() > width ? text.substr(0, width) : text;
}

// The pointer leads into the caller's record, so writing through it edits the record in place. It
// is null for a slot above 2.
uint8_t* skuSlot(SKU_ID& record, uint8_t slot) {
  switch (slot) {
    case 0: return record.sku_99h;
    case 1: return record.sku_80h;
    case 2: return record.sku_51h;
    default: return nullptr;
  }
}

}  // namespace

void* qendiag_fac_oem_set(void* req_pkt, uint16_t pkt_len) {
  // Taken here because inside the lambda __func__ would name the lambda's own call operator.
  const char* func = __func__;
  MMI_LOG_AS(5, func, "qendiag_fac_oem_set");
  const size_t need = oemSetNeed(req_pkt, pkt_len);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSetReply, need, kFacResult,
                           [&](uint8_t* rsp) {
    // The direct reads below have no length check of their own; they rely on `need`, which depends
    // on the id. A change to what a branch reads has to be matched in oemSetNeed.
    const auto* req = static_cast<const uint8_t*>(req_pkt);
    const uint8_t id = req[kIdOffset];
    const OemItem* item = oemItem(id);
    // Setter items take a text of variable length and never touch the product record. Success is
    // reported by writing 0 to the result byte; a refused value leaves that byte alone.
    if (item != nullptr && item->setter != nullptr) {
      std::string text = diag_request::text(req_pkt, pkt_len, kValueOffset);
      if ((interfaceUtils.*(item->setter))(text)) rsp[kFacResultOffset] = 0;
      return;
    }
    if (id == kCaliFlagsId) {
      if (fac_answered(send_ctrl_cmd(caliFlagsWord(req + kValueOffset)))) {
        rsp[kFacResultOffset] = 0;
      }
      return;
    }
    // The record is stored as a whole, so the current one is loaded first and a single field
    // replaced. If loading fails nothing is written, as the other fields would be overwritten with
    // zeros.
    CUSTOM_PRODUCT_INFO record;
    memset(&record, 0, sizeof(record));
    if (!oemUtils.get_product_info(record)) return;
    if (item == nullptr) {
      MMI_LOG_AS(5, func, "oem id error.");
      return;
    }
    // All 32 bytes are taken as sent, including those after a NUL, and no terminator is added.
    memcpy(reinterpret_cast<uint8_t*>(&record) + item->field, req + kValueOffset, kFieldWidth);
    if (oemUtils.set_product_info(record)) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_oem_get(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  const auto id = diag_request::get<uint8_t>(req_pkt, pkt_len, kIdOffset);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kGetReply, kValueOffset, kFacResult,
                           [&](uint8_t* rsp) {
    const OemItem* item = oemItem(id);
    if (item == nullptr) {
      MMI_LOG_AS(5, func, "oem id error.");
      return;
    }
    // The table supplies the query word for each id, so setter items and record fields are read
    // the same way.
    const ata_msg_t answer = send_query_cmd(item->query);
    // An unanswered query still holds its own words: never a value.
    if (!fac_answered(answer)) return;
    // The flags are answered as binary bytes, not as text, so they bypass firstLine and
    // fac_put_text.
    if (id == kCaliFlagsId) {
      putCaliFlags(rsp, answer.msg);
    } else {
      fac_put_text(rsp, kGetReply, kFacTextOffset, firstLine(func, answer.msg), kFieldWidth);
    }
    rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_oem_color_set(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  // The colour command has no id byte: its text starts where the other commands carry the id.
  constexpr size_t kColorOffset = kFacHeaderSize;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSetReply,
                           kColorOffset + kShortFieldWidth, kFacResult, [&](uint8_t* rsp) {
    MMI_LOG_AS(3, func, "oem_write_color color=%s",
             shownText(req_pkt, pkt_len, kColorOffset, kShortFieldWidth).c_str());
    COLOR_ID record;
    memset(&record, 0, sizeof(record));
    // Loaded before the change so that whatever else the record holds is written back unchanged.
    if (!oemUtils.get_color(record)) return;
    memcpy(record.color, static_cast<const uint8_t*>(req_pkt) + kColorOffset, kShortFieldWidth);
    if (oemUtils.set_color(record)) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_oem_color_get(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kRecordTextReply, 0, kFacResult,
                           [&](uint8_t* rsp) {
    MMI_LOG_AS(3, func, "qendiag_fac_oem_color_get");
    COLOR_ID record;
    memset(&record, 0, sizeof(record));
    if (!oemUtils.get_color(record)) {
      MMI_LOG_AS(3, func, "oem_color_get fail");
      return;
    }
    // The field is copied raw at its full width; a colour of 16 characters arrives without a NUL
    // of its own.
    memcpy(rsp + kFacTextOffset, record.color, kShortFieldWidth);
    rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_oem_sku_set(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  return qendiag_fac_reply(func, req_pkt, pkt_len, kSkuSetReply,
                           kValueOffset + kShortFieldWidth, kFacResult, [&](uint8_t* rsp) {
    const uint8_t slot = static_cast<const uint8_t*>(req_pkt)[kIdOffset];
    MMI_LOG_AS(3, func, "qendiag_fac_oem_set_sku id = %d, sku = %s", slot,
             shownText(req_pkt, pkt_len, kValueOffset, kShortFieldWidth).c_str());
    SKU_ID record;
    memset(&record, 0, sizeof(record));
    if (!oemUtils.get_sku(record)) return;
    // Points into `record`, so the copy below changes one SKU text and set_sku stores the other
    // two as they were read.
    uint8_t* field = skuSlot(record, slot);
    if (field == nullptr) {
      MMI_LOG_AS(5, func, "oem sku id error.");
      return;
    }
    memcpy(field, static_cast<const uint8_t*>(req_pkt) + kValueOffset, kShortFieldWidth);
    if (oemUtils.set_sku(record)) rsp[kFacResultOffset] = 0;
  });
}

void* qendiag_fac_oem_sku_get(void* req_pkt, uint16_t pkt_len) {
  const char* func = __func__;
  // Read ahead of the length check through the bounds-aware getter, and captured for use in the
  // reply.
  const auto slot = diag_request::get<uint8_t>(req_pkt, pkt_len, kIdOffset);
  return qendiag_fac_reply(func, req_pkt, pkt_len, kRecordTextReply, kValueOffset,
                           kFacResult, [&](uint8_t* rsp) {
    MMI_LOG_AS(3, func, "qendiag_fac_oem_get_sku");
    SKU_ID record;
    memset(&record, 0, sizeof(record));
    if (!oemUtils.get_sku(record)) return;
    const uint8_t* field = skuSlot(record, slot);
    if (field == nullptr) {
      MMI_LOG_AS(5, func, "oem sku d% id error.", slot);
      return;
    }
    // All 16 bytes go out, so the reader has to stop at a NUL or at the field's width.
    memcpy(rsp + kFacTextOffset, field, kShortFieldWidth);
    rsp[kFacResultOffset] = 0;
  });
}
