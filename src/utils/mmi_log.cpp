/*
 * Filters a message by level, puts a prefix with module and function in front, and sends it to the
 * Android log as one line of at most 2047 characters.
 */
#include "utils/mmi_log.h"

#include <cutils/properties.h>
#include <log/log.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr size_t kLineSize = 2048;
constexpr const char* kTag = "factoryInterface_common";
constexpr const char* kModule = "factoryInterface";
constexpr const char* kLevelProperty = "persist.vendor.factory.log.level";

const char* baseName(const char* path) {
  if (path == nullptr) return "";
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool isLoggedLevel(int level) { return level >= 2 && level <= 5; }

}  // namespace

void mmi_log_print(int level, unsigned long line, const char* file, const char* func,
                   const char* fmt, ...) {
  // The level is read on every call so a change takes effect at once; a
  // line it drops is never formatted.
  if (!isLoggedLevel(level)) return;
  // Without the property the threshold is -1 and every valid level passes; 4 drops debug and info.
  if (property_get_int32(kLevelProperty, -1) > level) return;

  char buf[kLineSize];
  memset(buf, 0, sizeof(buf));
  if (func == nullptr) func = "";

  switch (level) {
    case 2:
    case 3:
      snprintf(buf, sizeof(buf), "%s, %s(): ", kModule, func);
      break;
    case 4:
      snprintf(buf, sizeof(buf), "%s: %s,%s(): ", "WARNING", kModule, func);
      break;
    case 5:
      snprintf(buf, sizeof(buf), "%s: %s,%s,%ld,%s(): ", "ERROR", kModule, baseName(file),
               static_cast<long>(line), func);
      break;
    default:
      break;
  }

  size_t prefix = strnlen(buf, sizeof(buf));
  // The message gets only the space the prefix left, and vsnprintf cuts the rest.
  if (fmt != nullptr && prefix < sizeof(buf) - 1) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf + prefix, sizeof(buf) - prefix, fmt, ap);
    va_end(ap);
  }

  // Android's priorities lie one higher: 2 becomes 3 (debug), 5 becomes 6 (error). The "%s" keeps
  // percent signs in the text from being formatted again.
  __android_log_print(level + 1, kTag, "%s", buf);
}
