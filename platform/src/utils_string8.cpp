// libutils String8 over std::string.
#include <utils/String8.h>

#include <stdio.h>

#include <vector>

namespace android {

String8 String8::format(const char* fmt, ...) {
  String8 result;
  va_list args;
  va_start(args, fmt);
  result.appendFormatV(fmt, args);
  va_end(args);
  return result;
}

// Takes exactly len bytes, so text needs no terminator and may contain zero bytes.
status_t String8::setTo(const char* text, size_t len) {
  if (text == nullptr) return BAD_VALUE;
  mText.assign(text, len);
  return OK;
}

status_t String8::append(const String8& other) {
  mText += other.mText;
  return OK;
}

status_t String8::append(const char* text) {
  if (text == nullptr) return BAD_VALUE;
  mText += text;
  return OK;
}

status_t String8::append(const char* text, size_t len) {
  if (text == nullptr) return BAD_VALUE;
  mText.append(text, len);
  return OK;
}

status_t String8::appendFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  status_t result = appendFormatV(fmt, args);
  va_end(args);
  return result;
}

status_t String8::appendFormatV(const char* fmt, va_list args) {
  // The first pass only measures. It runs on a copy because vsnprintf() uses up its va_list, and
  // args is needed again for the real pass.
  va_list sizing;
  va_copy(sizing, args);
  int n = vsnprintf(nullptr, 0, fmt, sizing);
  va_end(sizing);
  if (n < 0) return BAD_VALUE;
  // The extra byte holds the terminator, which is not appended: "%d" with 42 gives n = 2, a 3-byte
  // buffer and 2 characters added.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  vsnprintf(buf.data(), buf.size(), fmt, args);
  mText.append(buf.data(), static_cast<size_t>(n));
  return OK;
}

}  // namespace android
