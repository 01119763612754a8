#include "customnv_service.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
namespace nv = ::interfaces::customNvService::V1_0;

namespace {

// Records are 3552 bytes at most; raw items are bounded by the service.
constexpr size_t kMaxEntryBytes = CustomNvService::kMaxItemBytes;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string readWhole(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void makeParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0775);
  }
}

// Whole file replaced by rename, so a reader never sees half of it.
bool replaceFile(const std::string& path, const std::string& text) {
  makeParents(path);
  const std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text);
  ok = (close(fd) == 0) && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::map<std::string, std::vector<uint8_t>> parseCustomNvEntries(const std::string& text) {
  std::map<std::string, std::vector<uint8_t>> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos || colon == 0) continue;
    std::vector<uint8_t> bytes;
    int high = -1;
    for (size_t i = colon + 1; i < line.size() && bytes.size() < kMaxEntryBytes; ++i) {
      int d = hexDigit(line[i]);
      if (d < 0) continue;  // spaces between bytes
      if (high < 0) {
        high = d;
      } else {
        bytes.push_back(static_cast<uint8_t>(high << 4 | d));
        high = -1;
      }
    }
    entries[line.substr(0, colon)] = std::move(bytes);
  }
  return entries;
}

std::string formatCustomNvEntries(const std::map<std::string, std::vector<uint8_t>>& entries) {
  std::string text;
  char hex[4];
  for (const auto& entry : entries) {
    text += entry.first + ":";
    for (uint8_t b : entry.second) {
      snprintf(hex, sizeof(hex), " %02x", b);
      text += hex;
    }
    text += "\n";
  }
  return text;
}

CustomNvService::CustomNvService(std::string path) : path_(std::move(path)) {}

std::string CustomNvService::recordKey(const char* name, uint8_t type) {
  return std::string("record ") + name + " " + std::to_string(type);
}

std::string CustomNvService::itemKey(int32_t nvType, int32_t id) {
  return "item " + std::to_string(nvType) + " " + std::to_string(id);
}

bool CustomNvService::readEntry(const std::string& key, std::vector<uint8_t>* bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  auto entries = parseCustomNvEntries(readWhole(path_));
  auto found = entries.find(key);
  if (found == entries.end()) return false;
  *bytes = found->second;
  return true;
}

bool CustomNvService::writeEntry(const std::string& key, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxEntryBytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto entries = parseCustomNvEntries(readWhole(path_));
  entries[key] = bytes;
  return replaceFile(path_, formatCustomNvEntries(entries));
}

bool CustomNvService::getRecord(const char* name, uint8_t type, void* record, size_t size) {
  memset(record, 0, size);
  std::vector<uint8_t> bytes;
  if (readEntry(recordKey(name, type), &bytes)) {
    memcpy(record, bytes.data(), bytes.size() < size ? bytes.size() : size);
  }
  return true;
}

bool CustomNvService::setRecord(const char* name, uint8_t type, const void* record, size_t size) {
  const auto* p = static_cast<const uint8_t*>(record);
  return writeEntry(recordKey(name, type), std::vector<uint8_t>(p, p + size));
}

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
  bool ok = offset >= 0 && size >= 0 && static_cast<size_t>(size) <= kMaxItemBytes &&
            readEntry(itemKey(nvType, id), &item);
  std::vector<uint8_t> bytes;
  if (ok) {
    const size_t from = static_cast<size_t>(offset);
    bytes.assign(static_cast<size_t>(size), 0);
    for (size_t i = 0; i < bytes.size() && from + i < item.size(); i++) bytes[i] = item[from + i];
  }
  cb(ok, hidl_vec<uint8_t>(bytes));
  return Void();
}

Return<bool> CustomNvService::set_customnv_data(int32_t nvType, int32_t id, int32_t offset,
                                                const hidl_vec<uint8_t>& data) {
  if (offset < 0 || static_cast<size_t>(offset) + data.size() > kMaxItemBytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto entries = parseCustomNvEntries(readWhole(path_));
  std::vector<uint8_t>& item = entries[itemKey(nvType, id)];
  const size_t from = static_cast<size_t>(offset);
  if (item.size() < from + data.size()) item.resize(from + data.size(), 0);
  for (size_t i = 0; i < data.size(); i++) item[from + i] = data[i];
  return replaceFile(path_, formatCustomNvEntries(entries));
}

sp<CustomNvService> registerCustomNvService(std::string path) {
  sp<CustomNvService> service = new CustomNvService(std::move(path));
  service->registerAsService("default");
  return service;
}

}  // namespace sim_services
