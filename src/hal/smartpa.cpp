#include "hal/smartpa.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

#include "conf/conf_value.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/stored_file.h"
#include "utils/string_utils.h"

namespace {

constexpr const char* kPassed = "result=1";
constexpr mode_t kRecordDirMode = 0777;

// The text after the first `key`, up to the next comma or the end; empty
// when the key does not occur.
std::string valueAfter(const std::string& text, const std::string& key, bool* found = nullptr) {
  // In "re=7.2,impedance=8.1,result=1" the key "re=" gives "7.2" and "impedance=" gives "8.1". The
  // key is matched anywhere, not just at the start of a field, so the first occurrence decides.
  const size_t at = text.find(key);
  if (found != nullptr) *found = at != std::string::npos;
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  const size_t comma = text.find(',', start);
  return text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

// The resistance value of the calibration text, logged as the driver gave it.
std::string resistance(const std::string& text) {
  MMI_LOGI("re_str:%s", text.c_str());
  bool found = false;
  std::string re = valueAfter(text, "re=", &found);
  if (found) MMI_LOGI("re:%s", re.c_str());
  return re;
}

}  // namespace

smartpa::smartpa(interfaceConf* conf) : halBase(conf) {
  config = conf->getPlatformConfig("smartpa");
  conf::readTexts(config,
                  {{"spk_f0", &spk_f0},
                   {"spk_re", &spk_re},
                   {"save_pa_re", &save_pa_re},
                   {"cali_data_file", &cali_data_file}},
                  __FUNCTION__);
}

smartpa::~smartpa() {}

bool smartpa::calibration() { return readFile(spk_re).find(kPassed) != std::string::npos; }

std::string smartpa::getImpedance() {
  const std::string text = readFile(spk_re);
  const std::string re = resistance(text);
  const std::string impedance = valueAfter(text, "impedance=");
  if (text.find(kPassed) != std::string::npos) replace_file(save_pa_re, re);
  return impedance;
}

bool smartpa::calibration_clear() { return true; }

std::string smartpa::getf0() { return readFile(spk_f0); }

std::string smartpa::getre() { return resistance(readFile(spk_re)); }

bool smartpa::save_cali_data(std::string a, std::string b, std::string c, std::string d) {
  if (cali_data_file.empty()) return false;
  // A bare file name lives in the working directory: nothing to create.
  const size_t slash = cali_data_file.rfind('/');
  if (slash != std::string::npos) {
    const std::string dir = cali_data_file.substr(0, slash);
    if (mkdir(dir.c_str(), kRecordDirMode) != 0)
      MMI_LOGE("mkdir:%s error:%s", dir.c_str(), strerror(errno));
  }
  return replace_file(cali_data_file, a + "," + b + "," + c + "," + d + "\n") > 0;
}

bool smartpa::get_cali_data(std::string& a, std::string& b, std::string& c, std::string& d) {
  if (cali_data_file.empty()) return false;
  const std::string text = read_file(cali_data_file);
  const std::vector<std::string> fields = split(text, ",");
  MMI_LOGI("cali:%s,vec:%d", text.c_str(), static_cast<int>(fields.size()));
  // On this failure the caller's four strings keep their old values.
  if (fields.size() < 2) {
    MMI_LOGI("read error.");
    return false;
  }
  a = fields[0];
  b = fields[1];
  // A third piece without a fourth is dropped: "1,2,3" gives a = "1", b = "2" and empty c and d.
  c = fields.size() >= 4 ? fields[2] : "";
  d = fields.size() >= 4 ? fields[3] : "";
  return true;
}
