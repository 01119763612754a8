#include "services/qcrinvopt_service.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;

namespace {

// Items are never longer than this; a longer line is cut to it.
constexpr size_t kMaxItemBytes = 4096;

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
  char buf[4096];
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

std::map<int32_t, std::vector<uint8_t>> parseNvItems(const std::string& text) {
  std::map<int32_t, std::vector<uint8_t>> items;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    const std::string idText = line.substr(0, colon);
    char* end = nullptr;
    errno = 0;
    long id = strtol(idText.c_str(), &end, 10);
    if (errno != 0 || end == idText.c_str() || *end != '\0' || id < INT32_MIN || id > INT32_MAX)
      continue;
    std::vector<uint8_t> bytes;
    int high = -1;
    for (size_t i = colon + 1; i < line.size() && bytes.size() < kMaxItemBytes; ++i) {
      int d = hexDigit(line[i]);
      if (d < 0) continue;  // spaces between bytes
      if (high < 0) {
        high = d;
      } else {
        bytes.push_back(static_cast<uint8_t>(high << 4 | d));
        high = -1;
      }
    }
    items[static_cast<int32_t>(id)] = std::move(bytes);
  }
  return items;
}

std::string formatNvItems(const std::map<int32_t, std::vector<uint8_t>>& items) {
  std::string text;
  char hex[4];
  for (const auto& item : items) {
    text += std::to_string(item.first) + ":";
    for (uint8_t b : item.second) {
      snprintf(hex, sizeof(hex), " %02x", b);
      text += hex;
    }
    text += "\n";
  }
  return text;
}

QcriNvOptService::QcriNvOptService(std::string path) : path_(std::move(path)) {}

Return<void> QcriNvOptService::readNvItem(int32_t id, readNvItem_cb cb) {
  std::vector<uint8_t> bytes;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto items = parseNvItems(readWhole(path_));
    auto found = items.find(id);
    if (found != items.end()) bytes = found->second;
  }
  hidl_vec<uint8_t> data(bytes);
  cb(data);
  return Void();
}

Return<bool> QcriNvOptService::writeNvItem(int32_t id, const hidl_vec<uint8_t>& data) {
  if (data.size() > kMaxItemBytes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto items = parseNvItems(readWhole(path_));
  items[id] = std::vector<uint8_t>(data.begin(), data.end());
  return replaceFile(path_, formatNvItems(items));
}

sp<QcriNvOptService> registerQcriNvOptService(std::string path) {
  sp<QcriNvOptService> service = new QcriNvOptService(std::move(path));
  service->registerAsService(kQcriNvOptInstance);
  return service;
}

}  // namespace sim_services
