/*
 * Seeds a memory-mapped property area from a text file and answers the getprop and setprop command
 * lines. seed_properties fills the area through a shared mapping and publishes it by storing the
 * header's magic. getprop without arguments maps that area read-only and walks it, while single
 * reads and writes go through property_get and property_set.
 */
#include "sandbox_init/property_tools.h"

#include <cutils/properties.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "control/property_control.h"
#include "fd_util.h"
#include "property_area.h"

namespace {

// The mapping stays valid after the descriptor closes on return. It is not unmapped; the caller
// uses it for one listing.
const property_area::Area* mapReadOnly() {
  unique_fd fd(open_cloexec(property_area::kPath, O_RDONLY));
  if (!fd.ok()) return nullptr;
  void* p = mmap(nullptr, property_area::kSize, PROT_READ, MAP_SHARED, fd.get(), 0);
  return p == MAP_FAILED ? nullptr : static_cast<const property_area::Area*>(p);
}

bool writeFile(const std::string& path, const std::string& text) {
  unique_fd fd(open_cloexec(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  return fd.ok() && write_fully(fd.get(), text.data(), text.size());
}

}  // namespace

bool seed_properties(const std::string& profileFile, const std::string& area,
                     const std::string& mirror) {
  // O_EXCL makes an area that exists already an error. ftruncate fills the new file with zeros, so
  // the magic is unset until the last step.
  unique_fd fd(open_cloexec(area.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644));
  if (!fd.ok() || ftruncate(fd.get(), property_area::kSize) != 0) {
    fprintf(stderr, "sandbox: property area %s: %s\n", area.c_str(), strerror(errno));
    return false;
  }
  void* p = mmap(nullptr, property_area::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) {
    fprintf(stderr, "sandbox: property area %s: %s\n", area.c_str(), strerror(errno));
    return false;
  }
  auto* a = static_cast<property_area::Area*>(p);
  a->header.slots = property_area::kSlots;
  std::ifstream in(profileFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    // Only the first "=" separates: "a.b=c=d" stores "c=d" under "a.b".
    const std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
    // A name the area refuses gets no mirror file, because || stops there. Such a line is reported
    // and seeding goes on.
    if (!property_area::write(a, name.c_str(), value.c_str()) ||
        !writeFile(mirror + "/" + name, value)) {
      fprintf(stderr, "sandbox: property %s not stored\n", name.c_str());
    }
  }
  // Published last: a reader that finds the magic finds the seeded values.
  __atomic_store_n(&a->header.magic, property_area::kMagic, __ATOMIC_RELEASE);
  // The mapping is shared, so the values remain in the file for later readers.
  munmap(p, property_area::kSize);
  return true;
}

int getprop_main(int argc, char** argv) {
  if (argc == 1) {
    const property_area::Area* area = mapReadOnly();
    if (area == nullptr) return 1;
    // Pairs are collected first because the listing is sorted by name, whatever order the area
    // holds them in.
    std::vector<std::pair<std::string, std::string>> all;
    property_area::forEach(area, [&](const char* name, const char* value) {
      all.emplace_back(name, value);
    });
    std::sort(all.begin(), all.end());
    for (const auto& [name, value] : all) printf("[%s]: [%s]\n", name.c_str(), value.c_str());
    return 0;
  }
  if (!property_area::validName(argv[1])) return 1;
  char value[PROPERTY_VALUE_MAX];
  // An empty value reads as the default, as on the phone.
  property_get(argv[1], value, argc > 2 ? argv[2] : "");
  printf("%s\n", value);
  return 0;
}

int setprop_main(int argc, char** argv) {
  std::string asked = "setprop";
  for (int i = 1; i < argc; i++) asked += std::string(" ") + argv[i];
  // Logged before the arguments are checked, so malformed and failed requests are recorded too. A
  // log that cannot be opened does not stop the request.
  unique_fd log(open_cloexec("/sim/commands.log", O_WRONLY | O_APPEND | O_CREAT, 0666));
  if (log.ok()) write_fully(log.get(), (asked + "\n").data(), asked.size() + 1);
  if (argc != 3) {
    fprintf(stderr, "usage: setprop NAME VALUE\n");
    return 1;
  }
  if (property_set(argv[1], argv[2]) != 0) {
    fprintf(stderr, "setprop: could not set %s\n", argv[1]);
    return 1;
  }
  return 0;
}
