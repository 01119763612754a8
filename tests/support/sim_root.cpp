#include "support/sim_root.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "common/sim_util.h"

namespace sim_root {

bool inside() {
  const char* flag = getenv("SIM_ROOT");
  return flag != nullptr && strcmp(flag, "1") == 0 && access("/sim/commands.log", F_OK) == 0;
}

void writeNode(const std::string& path, const std::string& text) {
  sim_util::makeParents(path, 0755);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readNode(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void removeNode(const std::string& path) { unlink(path.c_str()); }

bool fullDisk(const std::string& dir, size_t bytes) {
  std::vector<std::pair<std::string, std::string>> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (const struct dirent* e = readdir(d)) {
      const std::string path = dir + "/" + e->d_name;
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        files.emplace_back(path, readNode(path));
    }
    closedir(d);
  }
  const std::string size = "size=" + std::to_string(bytes) + ",mode=0777";
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0) return false;
  for (const auto& f : files) writeNode(f.first, f.second);
  const int fd = open((dir + "/.filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

void emptyDisk(const std::string& dir) { umount(dir.c_str()); }

int threadsOf(int pid) {
  const std::string status =
      readNode("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/status");
  const size_t at = status.find("Threads:");
  return at == std::string::npos ? -1 : atoi(status.c_str() + at + 8);
}

std::string commandLog() { return readNode("/sim/commands.log"); }

void clearCommandLog() { writeNode("/sim/commands.log", ""); }

}  // namespace sim_root
