/*
 * Serves fixed-layout records and raw byte items from one map of text keys to bytes. Each call
 * takes lock_, gets the current map through entries(), and a writing call hands the changed map to
 * keep(). With a path, the map is parsed from the file each time and written back whole; without
 * one, it is memory_ itself. The macro-made record methods go through getRecord and setRecord,
 * which build on readEntry and writeEntry.
 */
#include "services/customnv_service.h"

#include <cstring>
#include <sstream>

#include "services/hex_entry_file.h"

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
namespace nv = ::interfaces::customNvService::V1_0;

namespace {

// Records are 3552 bytes at most; raw items are bounded by the service.
constexpr size_t kMaxEntryBytes = CustomNvService::kMaxItemBytes;

}  // namespace

std::map<std::string, std::vector<uint8_t>> parseCustomNvEntries(const std::string& text) {
  std::map<std::string, std::vector<uint8_t>> entries;
  std::istringstream in(text);
  std::string line, key;
  std::vector<uint8_t> bytes;
  while (std::getline(in, line)) {
    // When a key appears twice, the later line wins.
    if (parseHexEntryLine(line, kMaxEntryBytes, key, bytes)) entries[key] = bytes;
  }
  return entries;
}

// The map sorts its keys, so equal contents give equal text. Lines the parser skipped are not in
// the map and therefore vanish at the next rewrite.
std::string formatCustomNvEntries(const std::map<std::string, std::vector<uint8_t>>& entries) {
  std::string text;
  for (const auto& entry : entries) text += formatHexEntryLine(entry.first, entry.second);
  return text;
}

CustomNvService::CustomNvService(std::string path) : path_(std::move(path)) {}

std::string CustomNvService::recordKey(const char* name, uint8_t type) {
  // to_string turns the byte into a decimal number: name "cid" and type 1 give "record cid 1".
  return std::string("record ") + name + " " + std::to_string(type);
}

std::string CustomNvService::itemKey(int32_t nvType, int32_t id) {
  return "item " + std::to_string(nvType) + " " + std::to_string(id);
}

// The caller must hold lock_ and keep scratch alive as long as it uses the result, which may refer
// to it.
CustomNvService::Entries& CustomNvService::entries(Entries& scratch) {
  if (path_.empty()) return memory_;
  scratch = parseCustomNvEntries(readWholeFile(path_));
  return scratch;
}

bool CustomNvService::keep(const Entries& entries) {
  // Without a path the caller has already changed memory_ through the reference, so there is
  // nothing left to store.
  return path_.empty() || replaceFile(path_, formatCustomNvEntries(entries));
}

void CustomNvService::reset(const Entries& entries) {
  std::lock_guard<std::mutex> hold(lock_);
  Entries scratch;
  // The parameter hides the method of the same name, hence "this->".
  Entries& now = this->entries(scratch);
  now = entries;
  keep(now);
}

// Leaves *bytes untouched when the key is missing.
bool CustomNvService::readEntry(const std::string& key, std::vector<uint8_t>* bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  Entries scratch;
  const Entries& now = entries(scratch);
  auto found = now.find(key);
  if (found == now.end()) return false;
  *bytes = found->second;
  return true;
}

bool CustomNvService::writeEntry(const std::string& key, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxEntryBytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  Entries scratch;
  Entries& now = entries(scratch);
  now[key] = bytes;
  return keep(now);
}

bool CustomNvService::getRecord(const char* name, uint8_t type, void* record, size_t size) {
  // Zeroing first covers both a missing and a short entry: 4 stored bytes read into a 12-byte
  // record leave the last 8 zero. A longer entry is cut to the record's size.
  memset(record, 0, size);
  std::vector<uint8_t> bytes;
  if (readEntry(recordKey(name, type), &bytes)) {
    memcpy(record, bytes.data(), bytes.size() < size ? bytes.size() : size);
  }
  return true;
}

bool CustomNvService::setRecord(const char* name, uint8_t type, const void* record, size_t size) {
  const auto* p = static_cast<const uint8_t*>(record);
  // The record's memory is stored as it lies, so changing the struct's layout changes what older
  // entries mean.
  return writeEntry(recordKey(name, type), std::vector<uint8_t>(p, p + size));
}

// Defines one setter and getter pair per record. The name string becomes part of the stored key,
// so renaming it cuts off entries written before.
#define SIM_CUSTOMNV_RECORD_IMPL(set, get, Record, name)                        \
  Return<bool> CustomNvService::set(uint8_t type, const nv::Record& record) {   \
    return setRecord(name, type, &record, sizeof(record));                      \
  }                                                                             \
  Return<void> CustomNvService::get(uint8_t type, get##_cb cb) {                \
    nv::Record record;                                                          \
    getRecord(name, type, &record, sizeof(record));                             \
    cb(record);                                                                 \
    return Void();                                                              \
  }
SIM_CUSTOMNV_RECORD_IMPL(set_usb_port_ctr, get_usb_port_ctr, USB_PORT_CTR, "usb_port_ctr")
SIM_CUSTOMNV_RECORD_IMPL(set_product_info, get_product_info, CUSTOM_PRODUCT_INFO, "product_info")
SIM_CUSTOMNV_RECORD_IMPL(set_factory_flag, get_factory_flag, CUSTOM_FACTORY_FLAG, "factory_flag")
SIM_CUSTOMNV_RECORD_IMPL(set_cid, get_cid, CID, "cid")
SIM_CUSTOMNV_RECORD_IMPL(set_mid, get_mid, MID, "mid")
SIM_CUSTOMNV_RECORD_IMPL(set_color, get_color, COLOR_ID, "color")
SIM_CUSTOMNV_RECORD_IMPL(set_sku, get_sku, SKU_ID, "sku")
SIM_CUSTOMNV_RECORD_IMPL(set_ram_num, get_ram_num, PARTITION_TEST, "ram_num")
#undef SIM_CUSTOMNV_RECORD_IMPL

Return<void> CustomNvService::get_customnv_data(int32_t nvType, int32_t id, int32_t offset,
                                                int32_t size, get_customnv_data_cb cb) {
  std::vector<uint8_t> item;
  // The range tests come first, so a bad request never reaches the file, and the cast sees no
  // negative size.
  bool ok = offset >= 0 && size >= 0 && static_cast<size_t>(size) <= kMaxItemBytes &&
            readEntry(itemKey(nvType, id), &item);
  std::vector<uint8_t> bytes;
  if (ok) {
    const size_t from = static_cast<size_t>(offset);
    bytes.assign(static_cast<size_t>(size), 0);
    // A 10-byte item read at offset 8 with size 4 gives bytes 8 and 9, then two zeros. An offset
    // past the end gives zeros only and still succeeds.
    for (size_t i = 0; i < bytes.size() && from + i < item.size(); i++) bytes[i] = item[from + i];
  }
  cb(ok, hidl_vec<uint8_t>(bytes));
  return Void();
}

Return<bool> CustomNvService::set_customnv_data(int32_t nvType, int32_t id, int32_t offset,
                                                const hidl_vec<uint8_t>& data) {
  // The limit applies to the end of the write: offset 65530 takes 6 bytes, but not 7.
  if (offset < 0 || static_cast<size_t>(offset) + data.size() > kMaxItemBytes) return false;
  // Reading, changing and storing happen under one hold of the lock, so no other write can fall in
  // between. readEntry and writeEntry cannot be called here, since they take the same
  // non-recursive mutex.
  std::lock_guard<std::mutex> hold(lock_);
  Entries scratch;
  Entries& now = entries(scratch);
  // An item not yet known is created empty here.
  std::vector<uint8_t>& item = now[itemKey(nvType, id)];
  const size_t from = static_cast<size_t>(offset);
  // A gap is filled with zeros: writing 2 bytes at offset 6 of a 4-byte item grows it to 8, with
  // bytes 4 and 5 zero.
  if (item.size() < from + data.size()) item.resize(from + data.size(), 0);
  for (size_t i = 0; i < data.size(); i++) item[from + i] = data[i];
  return keep(now);
}

sp<CustomNvService> registerCustomNvService(std::string path) {
  sp<CustomNvService> service = new CustomNvService(std::move(path));
  service->registerAsService("default");
  return service;
}

}  // namespace sim_services
