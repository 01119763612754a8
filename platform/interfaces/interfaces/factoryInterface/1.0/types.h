/*
 * Defines two plain records and gives them comparison and text forms. Equality treats the
 * calibration flags as one run of sixteen adjacent booleans, while the text form copies them by
 * name into an array that runs parallel to a table of names. The flag order is therefore repeated
 * in the struct, the name table and the value list, and these have to change together with the
 * count 16.
 */
#pragma once
// Records of the factory-interface package.
#include <stdint.h>

#include <string>

namespace interfaces {
namespace factoryInterface {
namespace V1_0 {

// Calibration flags, one per radio band and its multi-slot variant.
struct QEN_CALI_FLAG {
  bool cali_gsm;
  bool cali_gsm_multi;
  bool cali_td;
  bool cali_td_multi;
  bool cali_w;
  bool cali_w_multi;
  bool cali_cdma;
  bool cali_cdma_multi;
  bool cali_tdd;
  bool cali_tdd_multi;
  bool cali_fdd;
  bool cali_fdd_multi;
  bool cali_lte;
  bool cali_lte_multi;
  bool cali_5g;
  bool cali_5g_multi;
};
// operator== steps through the flags by index from the first one, so a flag added without raising
// the count there stops the build here.
static_assert(sizeof(QEN_CALI_FLAG) == 16, "QEN_CALI_FLAG is 16 booleans");

// Outcome of the DDR memory test.
struct DDRTestResult {
  int32_t testClass;
  int32_t result;
};

inline bool operator==(const QEN_CALI_FLAG& a, const QEN_CALI_FLAG& b) {
  const bool* x = &a.cali_gsm;
  const bool* y = &b.cali_gsm;
  for (int i = 0; i < 16; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}
inline bool operator!=(const QEN_CALI_FLAG& a, const QEN_CALI_FLAG& b) { return !(a == b); }

// "{.cali_gsm = true, .cali_gsm_multi = false, ...}"
inline std::string toString(const QEN_CALI_FLAG& o) {
  static const char* const kNames[16] = {
      "cali_gsm", "cali_gsm_multi", "cali_td",   "cali_td_multi", "cali_w",   "cali_w_multi",
      "cali_cdma", "cali_cdma_multi", "cali_tdd", "cali_tdd_multi", "cali_fdd", "cali_fdd_multi",
      "cali_lte", "cali_lte_multi", "cali_5g",   "cali_5g_multi"};
  // Entry i must be the flag named by kNames[i]; a swap would print the right values under the
  // wrong names.
  const bool values[16] = {o.cali_gsm, o.cali_gsm_multi, o.cali_td,   o.cali_td_multi,
                           o.cali_w,   o.cali_w_multi,   o.cali_cdma, o.cali_cdma_multi,
                           o.cali_tdd, o.cali_tdd_multi, o.cali_fdd,  o.cali_fdd_multi,
                           o.cali_lte, o.cali_lte_multi, o.cali_5g,   o.cali_5g_multi};
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    // The separator goes before each entry except the first, so none is left before the closing
    // brace.
    if (i > 0) text += ", ";
    text += ".";
    text += kNames[i];
    text += " = ";
    text += values[i] ? "true" : "false";
  }
  text += "}";
  return text;
}

// A record holding 1 and 0 gives "{.testClass = 1, .result = 0}".
inline std::string toString(const DDRTestResult& o) {
  return "{.testClass = " + std::to_string(o.testClass) + ", .result = " + std::to_string(o.result) + "}";
}

}  // namespace V1_0
}  // namespace factoryInterface
}  // namespace interfaces
