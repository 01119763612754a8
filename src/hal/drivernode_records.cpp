// Two factory records of drivernode that the station writes piece by piece:
// the e-label image (uploaded in hexadecimal chunks between "start" and a
// digest check) and the omitted-item record of 500 status characters.
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "hal/drivernode.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/stored_file.h"

namespace {

constexpr const char* kElabelBackup = "regulatory_info_copy.png";
// The folder must be searchable to hold the image.
constexpr int kElabelDirMode = 0755;
constexpr mode_t kElabelImageMode = 0644;
constexpr mode_t kElabelBackupMode = 0660;
constexpr size_t kMaxChunk = 1023;  // 341 bytes

constexpr int kOmitItems = 500;
constexpr size_t kOmitSlot = 4;  // "NNNs": three digits and the status
constexpr size_t kOmitItemsText = kOmitItems * kOmitSlot;  // slots 1 to 500
constexpr int kOmitDirMode = 0777;

// Upper-case hexadecimal digit; any other character counts as its code less
// that of '0', as the station's encoder expects.
unsigned hexValue(char c) {
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return static_cast<unsigned>(c - '0');
}

// Pairs of digits at 0-1, 3-4, 6-7, ...: one separator after each pair.
std::vector<char> decodeChunk(const std::string& chunk) {
  std::vector<char> bytes;
  for (size_t pos = 0; pos < chunk.size(); pos += 3) {
    const char low = pos + 1 < chunk.size() ? chunk[pos + 1] : '\0';
    bytes.push_back(static_cast<char>(((hexValue(chunk[pos]) << 4) | hexValue(low)) & 0xFF));
  }
  return bytes;
}

// The digest md5sum printed before its two blanks and the path; "" for any
// other output, which can never match.
std::string digestOf(const std::string& output) {
  const size_t slash = output.find('/');
  if (slash == std::string::npos || slash < 2) return std::string();
  return output.substr(0, slash - 2);
}

// White space or NUL would end the record's first word early, and the next
// single-item write would then start a fresh record over all 500 items.
bool fitsRecord(const std::string& text) {
  return text.find_first_of(std::string(" \t\n\r\v\f\0", 7)) == std::string::npos;
}

// Every write of the record, whichever drivernode makes it: an item write
// reads, changes one character and replaces the record, and a second writer
// inside that would have one of the two writes lost.
std::mutex g_omitLock;

// A fresh record: every item "N".
bool writeFreshRecord(const std::string& path) {
  std::string record;
  char slot[8];
  for (int i = 0; i <= kOmitItems; ++i) {
    snprintf(slot, sizeof(slot), "%03dN", i);
    record += slot;
  }
  MMI_LOGI("d:%s", record.c_str());
  check_and_create(path, kOmitDirMode);
  return replace_file(path, record) > 0;
}

// Position of item `index`'s status character; npos when it lies beyond a
// record of `size` characters.
size_t statusPosition(int index, size_t size) {
  const unsigned long long pos = static_cast<unsigned long long>(index) * kOmitSlot + 3;
  return pos < size ? static_cast<size_t>(pos) : std::string::npos;
}

}  // namespace

bool drivernode::set_elable(std::string text) {
  const std::string image = elabel_path + elabel_file_name;
  const std::string backup = elabel_path + kElabelBackup;
  MMI_LOGD("elable_path = %s,destination_path = %s", image.c_str(), backup.c_str());

  if (text.find("start") != std::string::npos) {
    // A backup lives from "start" until the digest check ends the upload, so
    // an image found beside one is an unfinished upload (aborted, or cut
    // short by a full disk): the backup stays the label, the image goes.
    // Without a backup the image is the label; it goes once its copy is safe.
    if (!file_exists(image)) return true;
    if (!file_exists(backup) && !replace_with_copy(image, backup, kElabelBackupMode)) return false;
    return unlink(image.c_str()) == 0;
  }

  if (text.find("md5=") != std::string::npos) {
    sync();
    f_usleep(2000);
    const std::string expected = text.substr(4);
    const std::string cmd = "md5sum " + shell_quote(image);
    const std::string output = exe_sh_cmd(cmd);
    const std::string computed = digestOf(output);
    MMI_LOGD("md5_tool = %s, md5_cmd = %s,  cmd = %s, md5 = %s", expected.c_str(), cmd.c_str(),
             output.c_str(), computed.c_str());
    if (!computed.empty() && computed == expected) {
      return file_exists(backup) ? unlink(backup.c_str()) == 0 : true;
    }
    // Roll back to the previous image, also when the upload left none; the
    // backup goes once the image is whole again.
    if (file_exists(backup) && replace_with_copy(backup, image, kElabelImageMode))
      unlink(backup.c_str());
    return false;
  }

  if (text.size() > kMaxChunk) return false;
  check_and_create(image, kElabelDirMode);
  const std::vector<char> bytes = decodeChunk(text);
  MMI_LOGD("n = %d", static_cast<int>(bytes.size()));
  return append_with_mode(image.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                          kElabelImageMode) == 0;
}

bool drivernode::init_omitData() {
  std::lock_guard<std::mutex> hold(g_omitLock);
  return writeFreshRecord(omitData);
}

bool drivernode::set_omitData(std::string data, int index) {
  if (omitData.empty()) return false;
  MMI_LOGI("data length:%d", static_cast<int>(data.size()));
  if (!fitsRecord(data)) return false;
  if (index == -1) {
    if (data.size() != kOmitItemsText) return false;
    std::lock_guard<std::mutex> hold(g_omitLock);
    check_and_create(omitData, kOmitDirMode);
    return replace_file(omitData, "000N" + data) > 0;
  }
  if (index < 1 || data.size() != 1) return false;

  std::lock_guard<std::mutex> hold(g_omitLock);
  std::string record = read_file(omitData);
  MMI_LOGI("read omitData:%s", record.c_str());
  if (record.size() < kOmitItemsText) {
    writeFreshRecord(omitData);
    record = read_file(omitData);
  }
  const size_t pos = statusPosition(index, record.size());
  if (pos == std::string::npos) return false;
  record[pos] = data[0];
  MMI_LOGI("str[%d] = %c", static_cast<int>(pos), data[0]);
  if (replace_file(omitData, record) <= 0) return false;
  sync();
  return true;
}

std::string drivernode::get_omitData(int index) {
  if (omitData.empty()) return std::string();
  MMI_LOGI("index:%d", index);
  const std::string record = read_file(omitData);
  if (index >= 1) {
    const size_t pos = statusPosition(index, record.size());
    return pos == std::string::npos ? std::string() : record.substr(pos, 1);
  }
  return record.size() < kOmitSlot ? std::string() : record.substr(kOmitSlot);
}
