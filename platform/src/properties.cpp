// libcutils property stand-in over the phone's property area
// (property_area.h), which the sandbox seeds from the profile: a read is a
// look-up in shared memory, as on the phone; a write takes the area's lock,
// changes the slot and then replaces the property's file below
// kPropertyDir, which people and station scripts read.
#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "control/property_control.h"
#include "fd_util.h"
#include "property_area.h"

namespace {

static_assert(property_area::kValueMax + 1 == PROPERTY_VALUE_MAX, "value size");

std::atomic<bool>& failNext() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Maps the area once per process; nullptr outside the sandbox.
const property_area::Area* mapArea(int flags, int prot) {
  unique_fd fd(open_cloexec(property_area::kPath, flags));
  if (!fd.ok()) return nullptr;
  void* p = mmap(nullptr, property_area::kSize, prot, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return nullptr;
  auto* area = static_cast<const property_area::Area*>(p);
  if (area->header.magic != property_area::kMagic) {
    munmap(p, property_area::kSize);
    return nullptr;
  }
  return area;
}

const property_area::Area* readArea() {
  static const property_area::Area* area = mapArea(O_RDONLY, PROT_READ);
  return area;
}

// The writers' side: a mapping that may change slots and a mutex between
// this process's threads; the area's file lock orders the processes.
struct Writer {
  std::mutex mu;
  property_area::Area* area = nullptr;
};

Writer& writer() {
  static Writer* w = [] {
    auto* created = new Writer;
    unique_fd fd(open_cloexec(property_area::kPath, O_RDWR));
    if (fd.ok()) {
      void* p = mmap(nullptr, property_area::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
      if (p != MAP_FAILED) created->area = static_cast<property_area::Area*>(p);
    }
    return created;
  }();
  return *w;
}

std::string pathOf(const char* key) { return std::string(sim_props::kPropertyDir) + "/" + key; }

bool readValue(const char* key, char* out) { return property_area::read(readArea(), key, out); }

// The property's file, replaced whole; removed for an unset value.
void mirror(const char* key, const char* value) {
  const std::string final = pathOf(key);
  if (value == nullptr) {
    unlink(final.c_str());
    return;
  }
  mkdir(sim_props::kPropertyDir, 0777);
  const std::string tmp = final + ".tmp." + std::to_string(getpid());
  unique_fd fd(open_cloexec(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (!fd.ok()) return;
  const bool written = write_fully(fd.get(), value, strlen(value));
  fd.reset();
  if (!written || rename(tmp.c_str(), final.c_str()) != 0) unlink(tmp.c_str());
}

// value nullptr: unset.
int writeValue(const char* key, const char* value) {
  Writer& w = writer();
  if (w.area == nullptr) return -1;
  std::lock_guard<std::mutex> lock(w.mu);
  // A descriptor of its own for each write: the lock of one kept open would
  // be shared with a forked child, which inherits it. Closing it unlocks.
  unique_fd locked(property_area::lockArea(LOCK_EX));
  if (!locked.ok()) return -1;
  const bool stored = property_area::write(w.area, key, value);
  if (stored) mirror(key, value);
  return stored ? 0 : -1;
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
  if (value == nullptr) return 0;
  // As on the phone, a property set to the empty text reads as its default.
  if (readValue(key, value) && value[0] != '\0') return static_cast<int>(strlen(value));
  if (default_value == nullptr) {
    value[0] = '\0';
    return 0;
  }
  // A default that is too long is cut to fit, whereas writeValue() refuses a value that long.
  size_t len = strnlen(default_value, PROPERTY_VALUE_MAX - 1);
  memcpy(value, default_value, len);
  value[len] = '\0';
  return static_cast<int>(len);
}

extern "C" int property_set(const char* key, const char* value) {
  if (failNext().exchange(false)) return -1;
  if (value == nullptr) return -1;
  return writeValue(key, value);
}

extern "C" int64_t property_get_int64(const char* key, int64_t default_value) {
  char buf[PROPERTY_VALUE_MAX];
  if (!readValue(key, buf) || buf[0] == '\0') return default_value;
  errno = 0;
  char* end = nullptr;
  // Base 0 accepts prefixes: "0x10" gives 16 and "010" gives 8. Trailing text, as in "12ms", or
  // overflow gives the default.
  long long v = strtoll(buf, &end, 0);
  if (errno != 0 || end == buf || *end != '\0') return default_value;
  return v;
}

extern "C" int32_t property_get_int32(const char* key, int32_t default_value) {
  // INT64_MIN lies outside the 32-bit range, so it can mark an unset or unreadable number.
  // 2147483648 also yields the default instead of wrapping.
  int64_t v = property_get_int64(key, INT64_MIN);
  if (v == INT64_MIN || v < INT32_MIN || v > INT32_MAX) return default_value;
  return static_cast<int32_t>(v);
}

extern "C" int8_t property_get_bool(const char* key, int8_t default_value) {
  char buf[PROPERTY_VALUE_MAX];
  if (!readValue(key, buf)) return default_value;
  // The match is case-sensitive, so "TRUE" falls through to the default.
  static const char* const kTrue[] = {"1", "y", "yes", "on", "true"};
  static const char* const kFalse[] = {"0", "n", "no", "off", "false"};
  for (const char* t : kTrue)
    if (strcmp(buf, t) == 0) return 1;
  for (const char* f : kFalse)
    if (strcmp(buf, f) == 0) return 0;
  return default_value;
}

namespace sim_props {

// Goes past property_set(), so it leaves an armed failure for the next property_set() call.
void set(const std::string& name, const std::string& value) { writeValue(name.c_str(), value.c_str()); }

void clear(const std::string& name) { writeValue(name.c_str(), nullptr); }

std::string get(const std::string& name) {
  char buf[PROPERTY_VALUE_MAX];
  return readValue(name.c_str(), buf) ? std::string(buf) : std::string();
}

void failNextSet() { failNext().store(true); }

}  // namespace sim_props
