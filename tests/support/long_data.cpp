#include "support/long_data.h"

#include <stdio.h>

#include <algorithm>

namespace long_data {

namespace {

std::string escaped(const std::string& bytes, size_t from, size_t count) {
  std::string out;
  for (size_t i = from; i < from + count && i < bytes.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string asText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Where `got` and `want` (known to differ) first differ, both summaries and
// a few bytes at that place.
std::string difference(const std::string& got, const std::string& want) {
  const auto differ = std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()),
                                    want.begin());
  const size_t at = static_cast<size_t>(differ.first - got.begin());
  const size_t from = at > 4 ? at - 4 : 0;
  return "first differs at byte " + std::to_string(at) + "\n  got:  " + summary(got) +
         "\n  want: " + summary(want) + "\n  at " + std::to_string(from) + ": got \"" +
         escaped(got, from, 12) + "\", want \"" + escaped(want, from, 12) + "\"";
}

}  // namespace

std::string summary(const std::string& bytes) {
  std::string out = std::to_string(bytes.size()) + " bytes: \"";
  if (bytes.size() <= 2 * kEndBytes) return out + escaped(bytes, 0, bytes.size()) + "\"";
  return out + escaped(bytes, 0, kEndBytes) + "\"...\"" +
         escaped(bytes, bytes.size() - kEndBytes, kEndBytes) + "\"";
}

std::string summary(const std::vector<uint8_t>& bytes) { return summary(asText(bytes)); }

testing::AssertionResult same(const char* gotText, const char* wantText, const std::string& got,
                              const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << gotText << " differs from " << wantText << ": "
                                     << difference(got, want);
}

testing::AssertionResult same(const char* gotText, const char* wantText,
                              const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  return same(gotText, wantText, asText(got), asText(want));
}

testing::AssertionResult same(const char* gotText, const char* wantText,
                              const std::vector<std::string>& got,
                              const std::vector<std::string>& want) {
  if (got == want) return testing::AssertionSuccess();
  testing::AssertionResult failed = testing::AssertionFailure();
  failed << gotText << " differs from " << wantText << ": " << got.size() << " entries, want "
         << want.size();
  for (size_t i = 0; i < got.size() && i < want.size(); i++) {
    if (got[i] != want[i]) return failed << "\n entry " << i << " " << difference(got[i], want[i]);
  }
  const std::vector<std::string>& longer = got.size() > want.size() ? got : want;
  const size_t first = std::min(got.size(), want.size());
  return failed << "\n first entry " << (got.size() > want.size() ? "not wanted" : "missing")
                << ": " << summary(longer[first]);
}

}  // namespace long_data
