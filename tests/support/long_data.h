#pragma once
// Long data in a failure message: its length and its first and last bytes,
// never the whole of it, so the message shows what went wrong.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace long_data {

// Bytes shown at each end.
constexpr size_t kEndBytes = 16;

// "3011 bytes: \"AT+RUNCASE=WWWWW\"...\"WWWWW\\r\\n\""; bytes other than
// printable ASCII as \r, \n or \xHH.
std::string summary(const std::string& bytes);
std::string summary(const std::vector<uint8_t>& bytes);

// For EXPECT_PRED_FORMAT2(long_data::same, got, want): on a difference, both
// summaries and the first offset where they differ, with a few bytes there.
testing::AssertionResult same(const char* gotText, const char* wantText, const std::string& got,
                              const std::string& want);
testing::AssertionResult same(const char* gotText, const char* wantText,
                              const std::vector<uint8_t>& got, const std::vector<uint8_t>& want);
// Lists of data (a reader's pieces, a client's messages): both counts, and
// the first entry that differs as above.
testing::AssertionResult same(const char* gotText, const char* wantText,
                              const std::vector<std::string>& got,
                              const std::vector<std::string>& want);

}  // namespace long_data
