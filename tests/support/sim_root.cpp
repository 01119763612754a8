/*
 * Prepares and inspects files at absolute paths for tests, the command log being one more such
 * file. Failures are not reported: a write that cannot open its file does nothing.
 */
#include "support/sim_root.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace sim_root {

bool inside() {
  const char* flag = getenv("SIM_ROOT");
  return flag != nullptr && strcmp(flag, "1") == 0 && access("/sim/commands.log", F_OK) == 0;
}

static void makeParents(const std::string& path) {
  // The search starts at 1 to skip the root slash: "/a/b/c" makes "/a", then "/a/b", and leaves
  // "c" to the caller. mkdir fails harmlessly on folders that exist.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    mkdir(path.substr(0, pos).c_str(), 0755);
}

void writeNode(const std::string& path, const std::string& text) {
  makeParents(path);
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

std::string commandLog() { return readNode("/sim/commands.log"); }

void clearCommandLog() { writeNode("/sim/commands.log", ""); }

}  // namespace sim_root
