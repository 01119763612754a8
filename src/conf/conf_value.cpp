/*
 * Looks up one key of a JSON section and converts its value, reporting an unusable one as absent
 * instead of throwing. The typed readers all start from member, which filters out non-object
 * sections and null values, and then check the type before converting. The pointers returned by
 * member, array and object point into the section, so they last only as long as it does and is not
 * changed.
 */
#include "conf/conf_value.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include "utils/mmi_log.h"

namespace conf {

namespace {

// Decimal or 0x hexadecimal, optionally signed, nothing else around it.
std::optional<long> parseNumber(const std::string& s) {
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
  int base = 10;
  // More than two characters must remain, so a bare "0x" is read as decimal and then refused at
  // the x.
  if (s.size() - pos > 2 && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // strtoul would itself skip spaces and take a sign, so "- 5" or "--5" has to be stopped here.
  if (pos >= s.size() || !isxdigit(static_cast<unsigned char>(s[pos]))) return std::nullopt;
  const char* digits = s.c_str() + pos;
  char* end = nullptr;
  errno = 0;
  unsigned long magnitude = strtoul(digits, &end, base);
  // Refuses overflow, no digits at all, and trailing text, as in "12ab".
  if (errno != 0 || end == digits || *end != '\0') return std::nullopt;
  if (negative) {
    if (magnitude > static_cast<unsigned long>(LONG_MAX) + 1ul) return std::nullopt;
    // The most negative long has no positive counterpart, so one is taken off before negating and
    // again after: 5 becomes -4 - 1. Zero is handled apart because 0 - 1 would wrap.
    return magnitude == 0 ? 0l : -static_cast<long>(magnitude - 1ul) - 1l;
  }
  if (magnitude > static_cast<unsigned long>(LONG_MAX)) return std::nullopt;
  return static_cast<long>(magnitude);
}

}  // namespace

const Json::Value* member(const Json::Value& section, const std::string& key) {
  if (!section.isObject()) return nullptr;
  const Json::Value* value = section.find(key.data(), key.data() + key.size());
  if (value == nullptr || value->isNull()) return nullptr;
  return value;
}

std::optional<std::string> text(const Json::Value& section, const std::string& key) {
  const Json::Value* value = member(section, key);
  if (value == nullptr) return std::nullopt;
  if (value->isString() || value->isBool() || value->isNumeric()) return value->asString();
  return std::nullopt;
}

std::optional<long> number(const Json::Value& section, const std::string& key) {
  const Json::Value* value = member(section, key);
  if (value == nullptr || value->isBool()) return std::nullopt;
  if (value->isString()) return parseNumber(value->asString());
  // isInt64 also holds for a real with an integral value in range.
  if (value->isInt64()) {
    Json::Int64 n = value->asInt64();
    // Matters where long is narrower than 64 bits.
    if (n < LONG_MIN || n > LONG_MAX) return std::nullopt;
    return static_cast<long>(n);
  }
  return std::nullopt;
}

std::optional<bool> boolean(const Json::Value& section, const std::string& key) {
  const Json::Value* value = member(section, key);
  if (value == nullptr) return std::nullopt;
  if (value->isBool()) return value->asBool();
  if (value->isString()) {
    const std::string s = value->asString();
    if (s == "true") return true;
    if (s == "false") return false;
    // The text forms are exact: "1" or "True" is absent, although the number 1 is accepted below.
    return std::nullopt;
  }
  if (value->isInt64()) {
    Json::Int64 n = value->asInt64();
    if (n == 0 || n == 1) return n == 1;
  }
  return std::nullopt;
}

const Json::Value* array(const Json::Value& section, const std::string& key) {
  const Json::Value* value = member(section, key);
  return value != nullptr && value->isArray() ? value : nullptr;
}

const Json::Value* object(const Json::Value& section, const std::string& key) {
  const Json::Value* value = member(section, key);
  return value != nullptr && value->isObject() ? value : nullptr;
}

void readTexts(const Json::Value& section, std::initializer_list<textKey> keys, const char* func) {
  // A missing key does not end the loop, so the remaining fields are still filled.
  for (const textKey& k : keys) {
    std::optional<std::string> value = text(section, k.key);
    if (value) {
      *k.field = *value;
    } else {
      MMI_LOG_AS(5, func, "%s config err.", k.key);
    }
  }
}

}  // namespace conf
