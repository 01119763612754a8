/*
 * Answers NV reads and writes from a text file without caching items in memory. A write loads all
 * items, changes one and replaces the file under one lock, so two writes through the same object
 * cannot lose each other's item.
 */
#include "services/qcrinvopt_service.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>

#include <sstream>

#include "services/hex_entry_file.h"

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;

namespace {

// Items are never longer than this; a longer line is cut to it.
constexpr size_t kMaxItemBytes = 4096;

}  // namespace

std::map<int32_t, std::vector<uint8_t>> parseNvItems(const std::string& text) {
  std::map<int32_t, std::vector<uint8_t>> items;
  std::istringstream in(text);
  std::string line, key;
  std::vector<uint8_t> bytes;
  while (std::getline(in, line)) {
    if (!parseHexEntryLine(line, kMaxItemBytes, key, bytes)) continue;
    char* end = nullptr;
    errno = 0;
    long id = strtol(key.c_str(), &end, 10);
    // The whole key must be a decimal number within int32_t: 550 passes, while 550x and 3000000000
    // are skipped.
    if (errno != 0 || end == key.c_str() || *end != '\0' || id < INT32_MIN || id > INT32_MAX)
      continue;
    // For a repeated id the last line wins.
    items[static_cast<int32_t>(id)] = bytes;
  }
  return items;
}

std::string formatNvItems(const std::map<int32_t, std::vector<uint8_t>>& items) {
  std::string text;
  for (const auto& item : items) text += formatHexEntryLine(std::to_string(item.first), item.second);
  return text;
}

QcriNvOptService::QcriNvOptService(std::string path) : path_(std::move(path)) {}

Return<void> QcriNvOptService::readNvItem(int32_t id, readNvItem_cb cb) {
  std::vector<uint8_t> bytes;
  {
    // The inner scope releases the lock before cb runs, so a callback may use this service again.
    std::lock_guard<std::mutex> hold(lock_);
    auto items = parseNvItems(readWholeFile(path_));
    auto found = items.find(id);
    if (found != items.end()) bytes = found->second;
  }
  hidl_vec<uint8_t> data(bytes);
  cb(data);
  return Void();
}

Return<bool> QcriNvOptService::writeNvItem(int32_t id, const hidl_vec<uint8_t>& data) {
  // Refused rather than cut, since parsing would drop the excess on the next read.
  if (data.size() > kMaxItemBytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto items = parseNvItems(readWholeFile(path_));
  items[id] = std::vector<uint8_t>(data.begin(), data.end());
  return replaceFile(path_, formatNvItems(items));
}

sp<QcriNvOptService> registerQcriNvOptService(std::string path) {
  sp<QcriNvOptService> service = new QcriNvOptService(std::move(path));
  service->registerAsService(kQcriNvOptInstance);
  return service;
}

}  // namespace sim_services
