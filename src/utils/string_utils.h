#pragma once
// Text utilities: splitting, cleaning, key/value parsing, hexadecimal
// conversions, case conversion, number parsing and hex-dump loggers.
// None keeps state between calls, so every function is safe on any thread.
#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

// Pieces of `s` between runs of any of the characters of `delims`; empty
// pieces dropped. An empty `delims` gives `s` whole.
std::vector<std::string> split(const std::string& s, const std::string& delims);

// Pieces of `s` around each match of the ECMAScript expression `re`: the
// text before every match (empty ones included) and the non-empty rest. An
// invalid expression logs and gives no piece.
std::vector<std::string> s_split(const std::string& s, const std::string& re);
std::vector<std::wstring> ws_split(const std::wstring& s, const std::wstring& re);
std::vector<std::string> c_split(const char* s, const char* re);
std::vector<std::wstring> wc_split(const wchar_t* s, const wchar_t* re);

// Skips leading blanks, tabs and newlines and cuts trailing ones in place
// (a carriage return stays).
char* trim(char* s);
// Removes leading and trailing blanks, newlines and tabs in place.
void trim(std::string& s);
// Erases `sub` until none is left, also occurrences formed by an erasure.
void string_eraseALL(std::string& s, std::string& sub);
// `s`, or "null" for an empty text.
std::string check_info(std::string s);

// Splits "key<sep>value" at the first `sep` into the two bounded buffers;
// 0, or -1 when a part does not fit, the key is empty or `sep` is missing.
int parse_value(const char* src, char sep, char* key, int key_size, char* value, int value_size);
int parse_nv_by_indicator(const char* src, char sep, char* key, int key_size, char* value,
                          int value_size);
// Stores in *index the decimal number after the first strlen(prefix)
// characters of `name`; -1 when a text is null or empty or shares no
// character with `prefix`.
int get_device_index(char* name, const char* prefix, int* index);

// The number at the start of the text, base from its prefix (0x hex,
// 0 octal, else decimal); 0 when there is none.
long string_to_long(const char* s);
long string_to_long(std::string s);
unsigned long string_to_ulong(const char* s);
unsigned long string_to_ulong(std::string s);

// The one decimal parser for text from outside (a station, a packet, a
// node): leading blanks, an optional sign, then digits, clamped to [lo, hi];
// never throws. Without digits, or with anything but trailing white space
// after them when `whole`, there is no number. Callers that want atoi's
// reading of a text without digits take parse_decimal(...).value_or(0).
std::optional<long> parse_decimal(const char* s, long lo, long hi, bool whole = false);
std::optional<long> parse_decimal(const std::string& s, long lo, long hi, bool whole = false);
// parse_decimal over the int range.
std::optional<int> parse_int(const std::string& s, bool whole = false);
// A decimal fraction ("-0.5", "2", "1e3") by the same rules: leading blanks,
// nothing but trailing white space after it when `whole`; finite values only.
std::optional<double> parse_real(const std::string& s, bool whole = false);
// v * scale truncated toward zero, clamped to the int32_t range (0 for NaN).
int32_t scale_to_int32(double v, double scale);
// A number of the int range, absent (not clamped) when the text's number lies
// outside it: for readings whose failure value must not pass for a real one.
std::optional<int> parse_int_in_range(const std::string& s, bool whole = false);

// lo <= v <= hi.
bool inside_int(int v, int lo, int hi);
bool inside_float(float v, float lo, float hi);
bool inside_long(long v, long lo, long hi);

// ASCII case of one character, and of a whole text (NUL bytes included);
// other bytes stay as they are.
char upper_ascii(char c);
char lower_ascii(char c);
std::string upper_ascii(std::string s);
// Equality of two texts without regard to ASCII case, without copying them.
bool equals_ascii_nocase(const std::string& a, const std::string& b);
// ASCII case conversion of at most `len` characters, stopping at the
// terminator, or of the whole string.
void string_to_lower(char* s, int len);
void string_to_upper(char* s, int len);
void string_to_lower(std::string& s);
void string_to_upper(std::string& s);

// 0..15 for a hexadecimal digit, 255 (with a log line) for anything else.
uint8_t hexCharToValue(char c);
// One byte per two characters; a trailing odd character is ignored.
std::vector<uint8_t> hexStringToVec(std::string hex);
// The bytes of hexStringToVec up to the first zero byte.
std::string hexStringToString(std::string hex);
// "AA:BB:..." groups of two upper-case digits and one separator; returns the
// number of bytes stored. The two-argument form trusts `out` to be large
// enough; callers inside the library use the bounded form, which stops once
// `out_size` bytes are stored.
int hex2bytearray(char* hex, unsigned char* out);
int hex2bytearray(const char* hex, unsigned char* out, size_t out_size);
// Two lower-case digits per byte of src[offset, offset + count), low digit
// first when `swap`; no terminator. -1 when src_len < count or
// dst_len < 2 * count.
int charArray_to_hexArray(char* src, int src_len, int offset, int count, char* dst, int dst_len,
                          bool swap);

// Level 3 hex dumps: "cmd:%s" with "%x " per byte, and
// "NV addr:%d,size:%d,data:%s" with "0x%x," per byte.
void print_diag_cmd(void* buf, int len);
void print_nv_data(int addr, const char* data, int size);
