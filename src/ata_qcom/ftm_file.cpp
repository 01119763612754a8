// The FTM file commands: read and write a file of the working directory (or
// of an absolute path the FTM tool names), erase the directory's files and
// list it. A file the phone cannot open is asked of the test client.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ata_qcom/diag_request.h"
#include "ata_qcom/ftm_ap.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/stored_file.h"

namespace {

constexpr size_t kReadReplySize = 1046;
constexpr size_t kReadDataOffset = 22;
constexpr size_t kReadDataMax = 1024;
constexpr size_t kPathMax = 254;
constexpr uint16_t kReadPastEnd = 2;
constexpr uint16_t kReadClientFailed = 3;
constexpr uint16_t kWriteFailed = 1;
constexpr uint16_t kWriteClientFailed = 2;

// The path a station's file name stands for: a name with "/" as it is (the
// FTM tool's own absolute paths), any other inside the working directory.
// Empty when the name cannot be used: a path longer than the client's
// buffer would name another file once cut.
std::string ftmPath(const std::string& name) {
  std::string path = name.find('/') != std::string::npos ? name : ftm_ap_dir + name;
  return path.size() <= kPathMax ? path : std::string();
}

// Whether the client can be asked for `path`: a ';' would split its
// "key:value;" text. A file the phone opens itself may hold one; one it
// cannot open is answered as the client's failure, without asking.
bool clientCanName(const std::string& path) {
  if (path.find(';') == std::string::npos) return true;
  MMI_LOGE("%s: a path with ';' cannot be sent to the client", path.c_str());
  return false;
}

struct read_result {
  uint16_t status = 0;
  uint32_t fileSize = 0;
  uint16_t count = 0;
};

read_result readLocal(FILE* f, uint32_t offset, size_t want, uint8_t* out) {
  read_result r;
  struct stat st;
  const off_t size = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
  r.fileSize = static_cast<uint32_t>(size);
  MMI_LOGI("ftm_read_file: offset=%d,filesize=%d \n", static_cast<int>(offset),
           static_cast<int>(size));
  if (static_cast<off_t>(offset) >= size) {
    r.status = kReadPastEnd;
    return r;
  }
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0) {
    r.count = static_cast<uint16_t>(fread(out, 1, want, f));
  }
  return r;
}

read_result readFromClient(const std::string& path, uint32_t offset, uint16_t maxSize,
                           uint8_t* out) {
  read_result r;
  if (!clientCanName(path)) {
    r.status = kReadClientFailed;
    return r;
  }
  const ata_msg_t answer = ftm_send("read_file", "filepath:" + path + ";offset:" +
                                                     std::to_string(offset) + ";max_size:" +
                                                     std::to_string(maxSize));
  const size_t carried =
      answer.data != nullptr ? std::min<size_t>(answer.dataLen, kReadDataMax) : 0;
  r.fileSize = static_cast<uint32_t>(ftm_answer_item(answer.msg, "file_size", 0, 0xFFFFFFFFL));
  const long readSize = ftm_answer_item(answer.msg, "readSize", 0, 0xFFFF);
  MMI_LOGI("data_size:%d,file_size:%d,readSize:%d", static_cast<int>(answer.dataLen),
           static_cast<int>(r.fileSize), static_cast<int>(readSize));
  // The count never claims more than the answer carried or the reply holds.
  r.count = static_cast<uint16_t>(std::min<size_t>(static_cast<size_t>(readSize), carried));
  if (r.count > 0) memcpy(out, answer.data, r.count);
  r.status = answer.result != 0 ? kReadClientFailed : 0;
  return r;
}

// Kernel trees: a node there has no folder a new file can be made in.
constexpr const char* kNodeTrees[] = {"/sys/", "/proc/", "/dev/"};

// Whether a whole write may replace the file: a regular file the phone may
// write, outside the kernel trees (also through a link). Anything else is
// written in place, or asked of the client when the phone cannot open it.
bool replaceable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), W_OK) != 0) {
    return false;
  }
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  if (real == nullptr) return false;
  for (const char* tree : kNodeTrees) {
    if (strncmp(real.get(), tree, strlen(tree)) == 0) return false;
  }
  return true;
}

// Writes, flushes and syncs; false when any step failed.
bool writeLocal(FILE* f, const uint8_t* data, size_t size) {
  const bool wrote = size == 0 || fwrite(data, 1, size, f) == size;
  MMI_LOGI("write file: i_size=%d", static_cast<int>(size));
  const bool flushed = fflush(f) == 0 && fsync(fileno(f)) == 0;
  return fclose(f) == 0 && wrote && flushed;
}

}  // namespace

void* ftm_read_file(void* req_pkt, unsigned short pkt_len) {
  uint32_t offset = 0;
  uint16_t maxSize = 0;
  if (!diag_request::read(req_pkt, pkt_len, kFtmDataOffset, &offset) ||
      !diag_request::read(req_pkt, pkt_len, kFtmDataOffset + 4, &maxSize)) {
    return ftm_refuse(__func__, req_pkt, pkt_len);
  }
  const std::string name = diag_request::text(req_pkt, pkt_len, kFtmDataOffset + 6);
  const std::string path = ftmPath(name);
  if (path.empty()) return ftm_refuse(__func__, req_pkt, pkt_len);
  MMI_LOGI("ftm_read_file: pFileName=%s,%d\n", name.c_str(), static_cast<int>(offset));
  uint8_t* rsp = ftm_reply(__func__, 5, kReadReplySize);
  if (rsp == nullptr) return nullptr;

  uint8_t* out = rsp + kReadDataOffset;
  read_result r;
  FILE* f = fopen(path.c_str(), "rbe");
  if (f != nullptr) {
    r = readLocal(f, offset, std::min<size_t>(maxSize, kReadDataMax), out);
    fclose(f);
  } else {
    r = readFromClient(path, offset, maxSize, out);
  }
  diag_request::put<uint32_t>(rsp, 12, r.fileSize);
  diag_request::put<uint32_t>(rsp, 16, offset);
  diag_request::put<uint16_t>(rsp, 20, r.count);
  MMI_LOGI("ftm_read_file: iSize=%d", r.count);
  return ftm_status(rsp, r.status);
}

void* ftm_write_file(void* req_pkt, unsigned short pkt_len) {
  // The name must end inside the request: its flag, size and data follow it.
  const std::string name = diag_request::text(req_pkt, pkt_len, kFtmDataOffset);
  const size_t flagAt = kFtmDataOffset + name.size() + 1;
  uint8_t append = 0;
  uint16_t size = 0;
  if (!diag_request::read(req_pkt, pkt_len, flagAt, &append) ||
      !diag_request::read(req_pkt, pkt_len, flagAt + 1, &size) ||
      !diag_request::holds(req_pkt, pkt_len, flagAt + 3, size)) {
    return ftm_refuse(__func__, req_pkt, pkt_len);
  }
  const std::string path = ftmPath(name);
  if (path.empty()) return ftm_refuse(__func__, req_pkt, pkt_len);
  uint8_t* rsp = ftm_reply(__func__, 6, kFtmReplySize);
  if (rsp == nullptr) return nullptr;

  const uint8_t* data = static_cast<const uint8_t*>(req_pkt) + flagAt + 3;
  // Truncating in place would lose the old content to a full disk.
  if (append == 0 && replaceable(path)) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    MMI_LOGI("write file: i_size=%d", static_cast<int>(size));
    return ftm_status(rsp, replace_file(path, bytes) >= 0 ? 0 : kWriteFailed);
  }
  FILE* f = fopen(path.c_str(), append != 0 ? "a+e" : "we");
  if (f != nullptr) return ftm_status(rsp, writeLocal(f, data, size) ? 0 : kWriteFailed);
  if (!clientCanName(path)) return ftm_status(rsp, kWriteClientFailed);
  const ata_msg_t answer =
      ftm_send("write_file", "filepath:" + path + ";" + "append:" + std::to_string(append), data,
               size);
  return ftm_status(rsp, answer.result != 0 ? kWriteClientFailed : 0);
}

void* ftm_erase_all_files(void*, unsigned short) {
  uint8_t* rsp = ftm_reply(__func__, 7, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  DIR* d = opendir(ftm_ap_dir);
  if (d != nullptr) {
    while (const struct dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      const std::string path = std::string(ftm_ap_dir) + e->d_name;
      // Subdirectories and links stay.
      if (is_file(path.c_str())) unlink(path.c_str());
    }
    closedir(d);
  }
  return ftm_status(rsp, 0);
}

void* ftm_dir_to_file(void*, unsigned short) {
  uint8_t* rsp = ftm_reply(__func__, 9, kFtmReplySize);
  if (rsp == nullptr) return nullptr;
  const std::string listPath = std::string(ftm_ap_dir) + "directory.txt";
  MMI_LOGI("%s: filepath(%s)", __func__, listPath.c_str());
  FILE* list = fopen(listPath.c_str(), "w+e");
  if (list == nullptr) {
    MMI_LOGE("open %s fail,errno:%s", listPath.c_str(), strerror(errno));
    return ftm_status(rsp, 1);
  }
  DIR* d = opendir(ftm_ap_dir);
  if (d != nullptr) {
    while (const struct dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      MMI_LOGI("%s \n", e->d_name);
      fprintf(list, "%s\n", e->d_name);
    }
    closedir(d);
  }
  fclose(list);
  return ftm_status(rsp, 0);
}
