// libcutils property stand-in. Each property is one file below the store
// directory, replaced atomically, so the sandbox's getprop and setprop tools
// and every process of the phone see one store.
#include <cutils/properties.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "control/property_control.h"
#include "fd_util.h"

namespace {

std::atomic<bool>& failNext() {
  static std::atomic<bool> flag{false};
  return flag;
}

// The name becomes a file name in the store directory, so a slash, "." or ".." is refused: it
// would lead elsewhere or name a directory.
bool validName(const char* key) {
  if (key == nullptr || key[0] == '\0') return false;
  for (const char* p = key; *p; ++p) {
    if (*p == '/') return false;
  }
  return strcmp(key, ".") != 0 && strcmp(key, "..") != 0;
}

std::string pathOf(const char* key) { return std::string(sim_props::kPropertyDir) + "/" + key; }

// Reads at most PROPERTY_VALUE_MAX - 1 bytes; false when the property is unset.
bool readValue(const char* key, char* out) {
  if (!validName(key)) return false;
  unique_fd fd(open_cloexec(pathOf(key).c_str(), O_RDONLY));
  if (!fd.ok()) return false;
  // One byte stays free for the terminator, so out[n] is in range even for a full read. out must
  // hold PROPERTY_VALUE_MAX bytes.
  const ssize_t n = read_fully(fd.get(), out, PROPERTY_VALUE_MAX - 1);
  if (n < 0) return false;
  out[n] = '\0';
  return true;
}

int writeValue(const char* key, const char* value) {
  if (!validName(key) || value == nullptr) return -1;
  if (strlen(value) >= PROPERTY_VALUE_MAX) return -1;
  mkdir(sim_props::kPropertyDir, 0777);
  std::string final = pathOf(key);
  // The process id and the address of this local keep writers that run at the same time, in other
  // processes or threads, off each other's temporary file.
  std::string tmp = final + ".tmp." + std::to_string(getpid()) + "." +
                    std::to_string(reinterpret_cast<uintptr_t>(&tmp));
  unique_fd fd(open_cloexec(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (!fd.ok()) return -1;
  const bool written = write_fully(fd.get(), value, strlen(value));
  fd.reset();
  // rename() swaps in the finished file in one step, so a reader finds the old value or the new
  // one, not a half-written one.
  if (!written || rename(tmp.c_str(), final.c_str()) != 0) {
    unlink(tmp.c_str());
    return -1;
  }
  return 0;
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
  // exchange() clears the flag as it reads it, so one armed failure fails one call.
  if (failNext().exchange(false)) return -1;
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

void clear(const std::string& name) {
  if (validName(name.c_str())) unlink(pathOf(name.c_str()).c_str());
}

std::string get(const std::string& name) {
  char buf[PROPERTY_VALUE_MAX];
  return readValue(name.c_str(), buf) ? std::string(buf) : std::string();
}

void failNextSet() { failNext().store(true); }

}  // namespace sim_props
