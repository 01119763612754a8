#include "services/hex_entry_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "common/sim_util.h"
#include "fd_util.h"

namespace sim_services {

bool parseHexEntryLine(const std::string& line, size_t maxBytes, std::string& key,
                       std::vector<uint8_t>& bytes) {
  size_t colon = line.find(':');
  if (line.empty() || line[0] == '#' || colon == std::string::npos || colon == 0) return false;
  key = line.substr(0, colon);
  bytes.clear();
  int high = -1;
  for (size_t i = colon + 1; i < line.size() && bytes.size() < maxBytes; ++i) {
    int d = sim_util::hexDigit(line[i]);
    if (d < 0) continue;  // blanks between bytes
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  return true;
}

std::string formatHexEntryLine(const std::string& key, const std::vector<uint8_t>& bytes) {
  std::string line = key + ":";
  char hex[4];
  for (uint8_t b : bytes) {
    snprintf(hex, sizeof(hex), " %02x", b);
    line += hex;
  }
  return line + "\n";
}

std::string readWholeFile(const std::string& path) {
  std::string text;
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) return text;
  char buf[8192];
  for (;;) {
    const ssize_t n = read_fully(fd.get(), buf, sizeof(buf));
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

bool replaceFile(const std::string& path, const std::string& text) {
  sim_util::makeParents(path, 0775);
  const std::string tmp = path + ".tmp";
  unique_fd fd(open_cloexec(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0664));
  if (!fd.ok()) return false;
  bool ok = write_fully(fd.get(), text.data(), text.size());
  ok = fd.reset() == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace sim_services
