#include "factorynv/factoryNv_qcom.h"

#include <cutils/properties.h>
#include <stdint.h>
#include <string.h>

#include <mutex>

#include "diag/qcom_nv.h"
#include "factorynv/factoryNv.h"
#include "le_field.h"
#include "utils/mmi_log.h"

using ::interfaces::factoryInterface::V1_0::DDRTestResult;
using ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

// --- factory functions ---------------------------------------------------------

baseFactoryNv* get_platform_factory_nv() {
  // Never deleted: items of every store point at it until the process ends.
  static baseFactoryNv* const instance = new factoryNv_qcom();
  return instance;
}

// Null stands for a kind with no back-end, so callers must test the result before using it.
baseFactoryNv* get_oem_factory_nv() { return nullptr; }
baseFactoryNv* get_persist_factory_nv() { return nullptr; }

// --- modem NV back-end ---------------------------------------------------------

namespace {

// Read-modify-writes of NV items from the facade, AT and diag threads would
// otherwise lose each other's bytes.
std::mutex& rmwLock() {
  // Taken by saveValueToNvItem and set_qen_cali_flag from before the read until after the write.
  // It is not recursive, so neither may call the other while holding it. Plain reads do not take
  // it.
  static std::mutex lock;
  return lock;
}

// Calibration flag to word index in NV 6853; cali_lte and cali_lte_multi
// have no word (read as false, never written).
struct CaliWord {
  bool QEN_CALI_FLAG::*field;
  int word;
};
// Word 18 is bytes 36 and 37, where 1000 is stored as E8 03. Words missing from the table, such as
// 16 and 17, are written back as they were read.
constexpr CaliWord kCaliWords[] = {
    {&QEN_CALI_FLAG::cali_gsm, 4},        {&QEN_CALI_FLAG::cali_gsm_multi, 5},
    {&QEN_CALI_FLAG::cali_td, 6},         {&QEN_CALI_FLAG::cali_td_multi, 7},
    {&QEN_CALI_FLAG::cali_w, 8},          {&QEN_CALI_FLAG::cali_w_multi, 9},
    {&QEN_CALI_FLAG::cali_cdma, 10},      {&QEN_CALI_FLAG::cali_cdma_multi, 11},
    {&QEN_CALI_FLAG::cali_tdd, 12},       {&QEN_CALI_FLAG::cali_tdd_multi, 13},
    {&QEN_CALI_FLAG::cali_fdd, 14},       {&QEN_CALI_FLAG::cali_fdd_multi, 15},
    {&QEN_CALI_FLAG::cali_5g, 18},        {&QEN_CALI_FLAG::cali_5g_multi, 19},
};

// The item as 16-bit little-endian words, whatever the host's byte order.
unsigned wordAt(const unsigned char* buf, int word) { return le_load<uint16_t>(buf + 2 * word); }

void putWord(unsigned char* buf, int word, unsigned value) {
  le_store(buf + 2 * word, static_cast<uint16_t>(value & 0xffff));
}

// Text at `buf` up to its first zero byte, never past `limit` bytes.
std::string textAt(const unsigned char* buf, size_t limit) {
  const char* text = reinterpret_cast<const char*>(buf);
  return std::string(text, strnlen(text, limit));
}

}  // namespace

bool factoryNv_qcom::get_SN(std::string& out) {
  MMI_LOGI("[%s]", "getSN");
  // Larger than the client's limit of QCOM_NV_ITEM_MAX bytes, so zeros always follow the data. A
  // failed read gives an empty text and still returns true.
  unsigned char buf[256] = {0};
  qcomNv.qcom_nv_read(NV_ITEM_SN, buf);
  out = textAt(buf, sizeof(buf));
  MMI_LOGI("SN:%s", out.c_str());
  return true;
}

bool factoryNv_qcom::get_PhoneSN(std::string& out) {
  unsigned char buf[256] = {0};
  qcomNv.qcom_nv_read(NV_ITEM_SN, buf);
  // The limit shrinks by the same 30 bytes, to 226, so the scan ends with the buffer.
  out = textAt(buf + NV_PHONE_SN_OFFSET, sizeof(buf) - NV_PHONE_SN_OFFSET);
  MMI_LOGI("PhoneSN:%s", out.c_str());
  return true;
}

std::string factoryNv_qcom::get_EFS() {
  char value[PROPERTY_VALUE_MAX] = {0};
  property_get("gsm.efs_ver", value, "invalid");
  return textAt(reinterpret_cast<unsigned char*>(value), sizeof(value));
}

std::string factoryNv_qcom::get_FactoryTestMode() {
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  qcomNv.qcom_nv_read(NV_ITEM_FTM_MODE, buf);
  // A failed read leaves 0 and so reports "online mode". Values above 1 are returned as digits,
  // for example "3".
  if (buf[0] == 1) return "ftm mode";
  if (buf[0] == 0) return "online mode";
  return std::to_string(static_cast<unsigned>(buf[0]));
}

bool factoryNv_qcom::saveValueToNvItem(nvItem* item, int off, unsigned char* data, int len) {
  if (item == nullptr) return false;
  if (item->base == -1 || item->offset == -1) {
    MMI_LOGE("nv offset==-1 or base ==-1");
    return false;
  }
  // Computed in 64 bits so that large int arguments cannot wrap past the range check. Item offset
  // 10, off 2 and len 4 give start 12 and end 16, end being exclusive.
  const long long start = static_cast<long long>(item->offset) + off;
  const long long end = start + len;
  if (len < 0 || start < 0 || end > QCOM_NV_ITEM_MAX || (data == nullptr && len > 0)) {
    MMI_LOGE("nv %d range %lld..%lld outside the item", item->base, start, end);
    return false;
  }
  // Must precede the read, or another writer could change the item between the read and the write.
  std::lock_guard<std::mutex> hold(rmwLock());
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  const int n = qcomNv.qcom_nv_read(item->base, buf);
  // Writing back what a short or failed read gave would cut the item.
  if (n <= 0 || end > n) {
    MMI_LOGE("nv %d read %d bytes, range %lld..%lld refused", item->base, n, start, end);
    return false;
  }
  if (len > 0) memcpy(buf + start, data, static_cast<size_t>(len));
  // Stores n bytes rather than the buffer size, so the item keeps its length.
  return qcomNv.qcom_nv_write(item->base, buf, n);
}

bool factoryNv_qcom::getValueFromNvItem(nvItem* item, unsigned char* out, int len) {
  if (item == nullptr) return false;
  if (item->base == -1 || item->offset == -1 || len == -1) {
    MMI_LOGE("nv offset==-1 or base ==-1 or size==-1");
    return false;
  }
  const long long end = static_cast<long long>(item->offset) + len;
  if (len < 0 || item->offset < 0 || end > QCOM_NV_ITEM_MAX || (out == nullptr && len > 0)) {
    MMI_LOGE("nv %d range %d..%lld outside the item", item->base, item->offset, end);
    return false;
  }
  unsigned char buf[QCOM_NV_ITEM_MAX] = {0};
  // The count is ignored, unlike in saveValueToNvItem: a range past the delivered bytes, or a
  // failed read, gives zeros and true.
  qcomNv.qcom_nv_read(item->base, buf);
  if (len > 0) memcpy(out, buf + item->offset, static_cast<size_t>(len));
  return true;
}

bool factoryNv_qcom::get_qen_cali_flag(QEN_CALI_FLAG& out) {
  // Room for the whole word sequence; the read fills at most its first bytes.
  unsigned char buf[2 * QCOM_NV_ITEM_MAX] = {0};
  qcomNv.qcom_nv_read(NV_ITEM_CALI_FLAG, buf);
  out.cali_lte = false;
  out.cali_lte_multi = false;
  // Only exactly 1000 means passed; any other word reads as false.
  for (const CaliWord& w : kCaliWords) out.*w.field = wordAt(buf, w.word) == NV_CALI_PASSED;
  return true;
}

bool factoryNv_qcom::set_qen_cali_flag(const QEN_CALI_FLAG& in) {
  std::lock_guard<std::mutex> hold(rmwLock());
  unsigned char buf[2 * QCOM_NV_ITEM_MAX] = {0};
  const int n = qcomNv.qcom_nv_read(NV_ITEM_CALI_FLAG, buf);
  if (n <= 0) {
    MMI_LOGE("nv %d read nothing, flags not written", NV_ITEM_CALI_FLAG);
    return false;
  }
  for (const CaliWord& w : kCaliWords) {
    const unsigned value = (in.*w.field) ? NV_CALI_PASSED : 0;
    // Skipping unchanged words lets a short item be updated as long as no change falls past its
    // end. With n at 32 the last word is 15: cali_5g false passes, since word 18 already reads 0,
    // but true needs 38 bytes and is refused.
    if (wordAt(buf, w.word) == value) continue;
    // A word past what the read delivered cannot be stored back.
    if (2 * w.word + 2 > n) {
      MMI_LOGE("nv %d holds %d bytes, too short for word %d", NV_ITEM_CALI_FLAG, n, w.word);
      // Leaves before the write, so words already changed in buf are dropped and the item stays as
      // it was.
      return false;
    }
    putWord(buf, w.word, value);
  }
  return qcomNv.qcom_nv_write(NV_ITEM_CALI_FLAG, buf, n);
}

bool factoryNv_qcom::set_fac_flag_for_custor_reserved(int, unsigned char, int) { return false; }

// As out is not filled, factoryNv's zeroed buffers stay zero and reserved flags read as clear.
bool factoryNv_qcom::getValueFromFacFlag(int, unsigned char*, int) { return false; }
