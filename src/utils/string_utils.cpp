/*
 * Text helpers that split and trim strings, parse numbers, change ASCII case and convert between
 * bytes and hex digits. Public variants mostly funnel into one worker: the regex splitters into
 * regexSplit, the key/value parsers into parseAtSeparator, the in-place case changers into
 * convertCase, and the integer parsers into parse_decimal. The optional-returning parsers tell bad
 * text apart from a real 0, which the string_to_long family does not. Nothing is kept between
 * calls; functions taking a char buffer work directly in the caller's memory, so its size
 * arguments must be right.
 */
#include "utils/string_utils.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <regex>

#include "utils/mmi_log.h"

namespace {

// The same three characters that isTrimmed accepts, so both forms of trim strip alike. A carriage
// return is in neither set and stays.
constexpr const char* kBlanks = " \n\t";
// The logger keeps 2048 bytes of a line; a dump never needs more.
constexpr size_t kDumpMax = 2048;

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Past the white space a number may have around it.
const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  return p;
}

// Returns the pieces between matches of `re`. Adjacent matches leave empty pieces, but an empty
// tail is not produced: ",a,,b," split at "," gives "", "a", "", "b". `func` is the public
// caller's name, for the log line.
template <typename Char>
std::vector<std::basic_string<Char>> regexSplit(const char* func, const std::basic_string<Char>& s,
                                                const std::basic_string<Char>& re) {
  using String = std::basic_string<Char>;
  std::vector<String> out;
  if (s.empty()) return out;
  // A bad expression from a caller must not unwind through the library.
  try {
    const std::basic_regex<Char> expr(re);
    // Submatch index -1 selects the text between matches instead of the matches themselves. The
    // iterator refers to `expr` and `s`, so both must outlive the loop.
    std::regex_token_iterator<typename String::const_iterator> it(s.begin(), s.end(), expr, -1);
    for (decltype(it) end; it != end; ++it) out.push_back(it->str());
  } catch (const std::exception& e) {
    MMI_LOG_AS(5, func, "bad expression: %s", e.what());
    // Matching can also throw after some pieces were stored; clearing them makes a failure give an
    // empty list, not a partial one.
    out.clear();
  }
  return out;
}

// Splits at the first `sep` only: "a=b=c" at '=' gives key "a" and value "b=c". An empty key is
// refused, an empty value is accepted. Every check comes before the first write, so both buffers
// are untouched when -1 is returned.
int parseAtSeparator(const char* src, char sep, char* key, int key_size, char* value,
                     int value_size) {
  // strchr finds the terminator when asked for '\0', and the value would then be read from beyond
  // the end of the text, so that separator is refused.
  if (src == nullptr || key == nullptr || value == nullptr || sep == '\0') return -1;
  const char* at = strchr(src, sep);
  if (at == nullptr) return -1;
  const size_t p = static_cast<size_t>(at - src);
  // A size of 4 holds a key of at most 3 characters plus the terminator. Testing for sizes below 1
  // first keeps a negative one from becoming huge in the cast.
  if (p == 0 || key_size < 1 || p >= static_cast<size_t>(key_size)) return -1;
  const size_t valueLen = strlen(at + 1);
  if (value_size < 1 || valueLen >= static_cast<size_t>(value_size)) return -1;
  memcpy(key, src, p);
  key[p] = '\0';
  memcpy(value, at + 1, valueLen + 1);
  return 0;
}

// Expects '0' to '9' or 'A' to 'F': 'B' gives 66 - 65 + 10 = 11.
int upperHexDigit(char c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - '0';
}

// Stops at `len` characters or at the terminator, whichever comes first.
void convertCase(char* s, int len, bool upper) {
  if (s == nullptr) return;
  for (int i = 0; i < len && s[i] != '\0'; ++i) {
    const char c = s[i];
    s[i] = upper ? upper_ascii(c) : lower_ascii(c);
  }
}

}  // namespace

// Each character of `delims` separates on its own, and runs of them count as one, so no piece is
// ever empty: ",a,,b," at "," gives "a", "b". Text made only of delimiters gives an empty list.
std::vector<std::string> split(const std::string& s, const std::string& delims) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  if (delims.empty()) {
    out.push_back(s);
    return out;
  }
  size_t start = s.find_first_not_of(delims);
  while (start != std::string::npos) {
    const size_t end = s.find_first_of(delims, start);
    out.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = s.find_first_not_of(delims, end);
  }
  return out;
}

std::vector<std::string> s_split(const std::string& s, const std::string& re) {
  return regexSplit(__func__, s, re);
}

std::vector<std::wstring> ws_split(const std::wstring& s, const std::wstring& re) {
  return regexSplit(__func__, s, re);
}

std::vector<std::string> c_split(const char* s, const char* re) {
  return regexSplit(__func__, std::string(s ? s : ""), std::string(re ? re : ""));
}

std::vector<std::wstring> wc_split(const wchar_t* s, const wchar_t* re) {
  return regexSplit(__func__, std::wstring(s ? s : L""), std::wstring(re ? re : L""));
}

// Cuts the tail in place and returns a pointer into the same buffer, moved past leading blanks. A
// caller that owns the buffer must free its original pointer, not this one.
char* trim(char* s) {
  if (s == nullptr) return s;
  while (isTrimmed(*s)) ++s;
  size_t len = strlen(s);
  while (len > 0 && isTrimmed(s[len - 1])) s[--len] = '\0';
  return s;
}

void trim(std::string& s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) {
    s.clear();
    return;
  }
  // A non-blank character is known to exist here, so find_last_not_of cannot return npos.
  s.erase(s.find_last_not_of(kBlanks) + 1);
  s.erase(0, first);
}

void string_eraseALL(std::string& s, std::string& sub) {
  // An empty `sub` is found at position 0 every time and erasing it removes nothing, so the loop
  // would never end.
  if (sub.empty()) return;
  // Searching again from the start also removes matches that an erase creates: "aabb" without "ab"
  // becomes "ab", then an empty string.
  for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub)) s.erase(at, sub.size());
}

std::string check_info(std::string s) { return s.empty() ? std::string("null") : s; }

int parse_value(const char* src, char sep, char* key, int key_size, char* value, int value_size) {
  return parseAtSeparator(src, sep, key, key_size, value, value_size);
}

int parse_nv_by_indicator(const char* src, char sep, char* key, int key_size, char* value,
                          int value_size) {
  return parseAtSeparator(src, sep, key, key_size, value, value_size);
}

int get_device_index(char* name, const char* prefix, int* index) {
  if (name == nullptr || prefix == nullptr || index == nullptr) return -1;
  if (name[0] == '\0' || prefix[0] == '\0') return -1;
  if (strpbrk(name, prefix) == nullptr) return -1;
  const size_t nameLen = strlen(name);
  const size_t skip = strlen(prefix);
  // A prefix longer than the name leaves no digits: index 0.
  const char* digits = name + (skip < nameLen ? skip : nameLen);
  long n = 0;
  // Stops at the first non-digit: name "tty7b" with prefix "tty" gives 7. With no digit at that
  // position the index is 0, and the return value still reports success.
  for (; *digits >= '0' && *digits <= '9'; ++digits) {
    n = n * 10 + (*digits - '0');
    if (n > INT_MAX) n = INT_MAX;
  }
  *index = static_cast<int>(n);
  return 0;
}

// Base 0 lets the text choose its base: "0x1F" is 31, "010" is octal 8 and "10" is 10. Null and
// text without a number both give 0.
long string_to_long(const char* s) { return s ? strtol(s, nullptr, 0) : 0; }
long string_to_long(std::string s) { return strtol(s.c_str(), nullptr, 0); }
unsigned long string_to_ulong(const char* s) { return s ? strtoul(s, nullptr, 0) : 0; }
unsigned long string_to_ulong(std::string s) { return strtoul(s.c_str(), nullptr, 0); }

// Reads base 10 only, so "010" is 10. Without `whole`, text after the digits is ignored and "12ab"
// gives 12; with it, only white space may follow. A value outside `lo` to `hi` is clamped, not
// refused: "300" within 0 to 255 gives 255.
std::optional<long> parse_decimal(const char* s, long lo, long hi, bool whole) {
  if (s == nullptr) return std::nullopt;
  const char* p = s;
  p = skipBlanks(p);
  bool negative = false;
  // Digits must follow the sign directly, so "- 5" is refused by the next check.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return std::nullopt;
  // Accumulate the magnitude saturating, so any length of digits is safe.
  unsigned long long magnitude = 0;
  constexpr unsigned long long kCap = 1ull << 63;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  if (whole) {
    p = skipBlanks(p);
    if (*p != '\0') return std::nullopt;
  }
  long value;
  if (negative) {
    // LONG_MIN has no positive counterpart in a long, so its magnitude cannot be cast and then
    // negated like the others.
    value = magnitude >= kCap ? LONG_MIN : -static_cast<long>(magnitude);
  } else {
    value = magnitude >= kCap ? LONG_MAX : static_cast<long>(magnitude);
  }
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

std::optional<long> parse_decimal(const std::string& s, long lo, long hi, bool whole) {
  // Text after an embedded NUL is not part of the number.
  if (whole && s.find('\0') != std::string::npos) return std::nullopt;
  return parse_decimal(s.c_str(), lo, hi, whole);
}

std::optional<double> parse_real(const std::string& s, bool whole) {
  if (whole && s.find('\0') != std::string::npos) return std::nullopt;
  const char* p = s.c_str();
  p = skipBlanks(p);
  // strtod also reads hexadecimal, "inf" and "nan": only a plain decimal is a number here.
  const char* q = p;
  if (*q == '-' || *q == '+') ++q;
  // A digit must come first, or a point followed by one: ".5" passes, "." and "inf" do not.
  if (!isdigit(static_cast<unsigned char>(*q)) &&
      !(*q == '.' && isdigit(static_cast<unsigned char>(q[1]))))
    return std::nullopt;
  // `q` is already past the sign, so "-0x10" is refused as well as "0x10".
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return std::nullopt;
  char* end = nullptr;
  const double v = strtod(p, &end);
  // An exponent too large for a double, as in "1e999", makes strtod return infinity, which is
  // refused here.
  if (end == p || !std::isfinite(v)) return std::nullopt;
  if (whole) {
    if (*skipBlanks(end) != '\0') return std::nullopt;
  }
  return v;
}

// Truncates toward zero and saturates: 3000000 times 1000 gives INT32_MAX. Casting an out-of-range
// double is undefined, so the limits are tested first, and NaN before them because it fails both
// comparisons.
int32_t scale_to_int32(double v, double scale) {
  const double scaled = v * scale;
  if (std::isnan(scaled)) return 0;
  if (scaled >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (scaled <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

// Clamps to the int range, whereas parse_int_in_range refuses: with a 64-bit long, "3000000000"
// gives INT_MAX here and nothing there.
std::optional<int> parse_int(const std::string& s, bool whole) {
  const std::optional<long> v = parse_decimal(s, INT_MIN, INT_MAX, whole);
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<int> parse_int_in_range(const std::string& s, bool whole) {
  const std::optional<long> v = parse_decimal(s, LONG_MIN, LONG_MAX, whole);
  if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

bool inside_int(int v, int lo, int hi) { return lo <= v && v <= hi; }
// False for a NaN `v`, since each comparison with it fails.
bool inside_float(float v, float lo, float hi) { return lo <= v && v <= hi; }
bool inside_long(long v, long lo, long hi) { return lo <= v && v <= hi; }

// Independent of the locale; bytes outside 'a' to 'z' pass unchanged, so multi-byte UTF-8
// characters stay intact.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper_ascii(std::string s) {
  for (char& c : s) c = upper_ascii(c);
  return s;
}

bool equals_ascii_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  }
  return true;
}

void string_to_lower(char* s, int len) { convertCase(s, len, false); }
void string_to_upper(char* s, int len) { convertCase(s, len, true); }

void string_to_lower(std::string& s) {
  // convertCase counts in int, hence the cap on the size. It also stops at an embedded NUL,
  // leaving later characters as they were.
  convertCase(&s[0], s.size() > INT_MAX ? INT_MAX : static_cast<int>(s.size()), false);
}

void string_to_upper(std::string& s) {
  convertCase(&s[0], s.size() > INT_MAX ? INT_MAX : static_cast<int>(s.size()), true);
}

// 255 lies outside the digit values 0 to 15, so a caller can tell a bad character from a digit.
uint8_t hexCharToValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  MMI_LOGI("err result = %d", -1);
  return 255;
}

std::vector<uint8_t> hexStringToVec(std::string hex) {
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  // Takes digits in pairs with no separators; an odd last digit is dropped, so "1a2" gives the
  // single byte 0x1a.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const unsigned high = hexCharToValue(hex[i]);
    const unsigned low = hexCharToValue(hex[i + 1]);
    out.push_back(static_cast<uint8_t>(((high << 4) | low) & 0xFF));
  }
  return out;
}

std::string hexStringToString(std::string hex) {
  std::string out;
  for (uint8_t b : hexStringToVec(hex)) {
    // The text ends at the first zero byte: "41420043" gives "AB".
    if (b == 0) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

int hex2bytearray(char* hex, unsigned char* out) {
  // The largest size_t means no limit, so `out` must have room for every byte the text describes.
  return hex2bytearray(hex, out, static_cast<size_t>(-1));
}

// Reads two upper-case digits and skips one character, whatever it is: "0A 1F" stores 0x0A and
// 0x1F and returns 2.
int hex2bytearray(const char* hex, unsigned char* out, size_t out_size) {
  if (hex == nullptr || out == nullptr) return 0;
  size_t count = 0;
  for (const char* g = hex; count < out_size && count < INT_MAX; g += 3) {
    if (g[0] == '\0' || g[1] == '\0') break;
    const unsigned high = static_cast<unsigned>(upperHexDigit(g[0]));
    const unsigned low = static_cast<unsigned>(upperHexDigit(g[1]));
    out[count++] = static_cast<unsigned char>(((high << 4) | low) & 0xFF);
    // Without this test the step of 3 would jump over the terminator.
    if (g[2] == '\0') break;
  }
  return static_cast<int>(count);
}

// Writes two digits per byte and no terminator, so `dst` needs 2 * `count` characters. Byte 0x1a
// becomes "1a", or "a1" with `swap`.
int charArray_to_hexArray(char* src, int src_len, int offset, int count, char* dst, int dst_len,
                          bool swap) {
  static const char kDigits[] = "0123456789abcdef";
  // The long long product cannot overflow for a large `count`, as an int product could.
  if (src_len < count || static_cast<long long>(dst_len) < 2LL * count) return -1;
  if (count < 1) return 0;
  if (src == nullptr || dst == nullptr || offset < 0) return -1;
  for (int i = 0; i < count; ++i) {
    const unsigned char b = static_cast<unsigned char>(src[offset + i]);
    const char high = kDigits[b >> 4];
    const char low = kDigits[b & 0x0F];
    dst[2 * i] = swap ? low : high;
    dst[2 * i + 1] = swap ? high : low;
  }
  return 0;
}

void print_diag_cmd(void* buf, int len) {
  std::string text;
  const unsigned char* bytes = static_cast<const unsigned char*>(buf);
  char piece[8];
  for (int i = 0; bytes != nullptr && i < len && text.size() < kDumpMax; ++i) {
    snprintf(piece, sizeof(piece), "%x ", bytes[i]);
    text += piece;
  }
  MMI_LOGI("cmd:%s", text.c_str());
}

void print_nv_data(int addr, const char* data, int size) {
  std::string text;
  char piece[8];
  for (int i = 0; data != nullptr && i < size && text.size() < kDumpMax; ++i) {
    // The unsigned cast prevents sign extension: where char is signed, byte 0x80 would otherwise
    // print as 0xffffff80. The longest piece, "0xff,", fits in `piece`.
    snprintf(piece, sizeof(piece), "0x%x,", static_cast<unsigned char>(data[i]));
    text += piece;
  }
  MMI_LOGI("NV addr:%d,size:%d,data:%s", addr, size, text.c_str());
}
