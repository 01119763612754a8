/*
 * Wraps a std::string, which supplies copying, moving and storage, and hands the inline members
 * straight to it. Lengths count bytes, not characters.
 */
#pragma once
// libutils String8: an 8-bit text that keeps every byte it is given.
#include <stdarg.h>
#include <stddef.h>

#include <string>

#include <utils/Errors.h>

namespace android {

class String8 {
 public:
  String8() = default;
  // Null becomes the empty text, since building a std::string from a null pointer is undefined.
  String8(const char* text) : mText(text ? text : "") {}
  // Zero bytes within len are kept: "a\0b" with len 3 has size() 3, yet a reader of c_str() stops
  // after "a".
  String8(const char* text, size_t len) : mText(text ? std::string(text, len) : std::string()) {}
  String8(const std::string& text) : mText(text) {}

  static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  const char* c_str() const { return mText.c_str(); }
  const char* string() const { return mText.c_str(); }
  size_t size() const { return mText.size(); }
  size_t length() const { return mText.size(); }
  size_t bytes() const { return mText.size(); }
  bool isEmpty() const { return mText.empty(); }
  void clear() { mText.clear(); }

  status_t setTo(const char* text, size_t len);
  status_t append(const String8& other);
  status_t append(const char* text);
  status_t append(const char* text, size_t len);
  // The hidden this counts as argument 1, so the format is argument 2 here but 1 in the static
  // format().
  status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  status_t appendFormatV(const char* fmt, va_list args);

  String8& operator+=(const String8& other) {
    mText += other.mText;
    return *this;
  }
  String8& operator+=(const char* text) {
    append(text);
    return *this;
  }

  bool operator==(const String8& o) const { return mText == o.mText; }
  bool operator!=(const String8& o) const { return mText != o.mText; }
  bool operator<(const String8& o) const { return mText < o.mText; }
  // The pointer goes stale once this text is changed or destroyed.
  operator const char*() const { return mText.c_str(); }

 private:
  std::string mText;
};

}  // namespace android
