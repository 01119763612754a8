// The carrier switch's files: the action file read by the carrier-configure
// app, the recovery command that installs the carrier package, and the
// current-carrier file that names the carrier in use.
#include "ata_qcom/diag_carrier.h"

#include <android/log.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

char cmd_data[101];
std::mutex cmd_data_lock;

namespace {

std::atomic<bool (*)(char*)> g_actionWriter{nullptr};
std::atomic<bool (*)()> g_recoveryWriter{nullptr};

constexpr const char kConfigureDir[] = "/data/data/com.qualcomm.qti.carrierconfigure/";
constexpr const char kConfigureCacheDir[] = "/data/data/com.qualcomm.qti.carrierconfigure/cache/";
constexpr const char kActionFile[] = "/data/data/com.qualcomm.qti.carrierconfigure/cache/action";
constexpr const char kRecoveryDir[] = "/cache/recovery";
constexpr const char kRecoveryCommand[] = "/cache/recovery/command";
constexpr const char kSwitchFlag[] = "/cache/recovery/last_switch.flag";
// The system's own file; absolute so the answer does not depend on the
// process's working directory.
constexpr const char kCurrentCarrierFile[] = "/system/vendor/speccfg/spec";
constexpr const char kDefaultPackage[] = "/system/vendor/speccfg/ota.zip";
constexpr const char kCurrentCarrierKey[] = "strSpec1";
// Matches cmd_data, which has room for 100 characters and the NUL. The longest action line is then
// 11 + 100 = 111 characters, well inside kLineBuf.
constexpr size_t kMaxWord = 100;
constexpr size_t kLineBuf = 200;  // the written lines hold at most 199 characters
constexpr size_t kCarrierText = 100; // current-carrier lines, keys and values: at most 99 characters
constexpr mode_t kDirMode = 0744;

struct carrier_package {
  const char* word;
  const char* package;
};

// Searched in order; a received word matches an entry it is a prefix of.
const carrier_package kPackages[] = {
    {"bulgaria", "/data/media/0/carrier/Bulgaria.ota.zip"},
    {"Zorp", "/data/media/0/carrier/Zorp.ota.zip"},
    {"czech", "/data/media/0/carrier/Czech.ota.zip"},
    {"egypt", "/data/media/0/carrier/Egypt.ota.zip"},
    {"greece", "/data/media/0/carrier/Greece.ota.zip"},
    {"hongkong", "/data/media/0/carrier/Hongkong.ota.zip"},
    {"hungary", "/data/media/0/carrier/Hungary.ota.zip"},
    {"india", "/data/media/0/carrier/India.ota.zip"},
    {"indonesia", "/data/media/0/carrier/Indonesia.ota.zip"},
    {"malaysia", "/data/media/0/carrier/Malaysia.ota.zip"},
    {"nigeria", "/data/media/0/carrier/Nigeria.ota.zip"},
    {"pakistan", "/data/media/0/carrier/Pakistan.ota.zip"},
    {"philippines", "/data/media/0/carrier/Philippines.ota.zip"},
    {"romania", "/data/media/0/carrier/Romania.ota.zip"},
    {"russia", "/data/media/0/carrier/Russia.ota.zip"},
    {"saudi_arabia", "/data/media/0/carrier/SaudiArabia.ota.zip"},
    {"saudiarabia", "/data/media/0/carrier/SaudiArabia.ota.zip"},
    {"singapore", "/data/media/0/carrier/Singapore.ota.zip"},
    {"taiwan", "/data/media/0/carrier/Taiwan.ota.zip"},
    {"thailand", "/data/media/0/carrier/Thailand.ota.zip"},
    {"turkey", "/data/media/0/carrier/Turkey.ota.zip"},
    {"ukraine", "/data/media/0/carrier/Ukraine.ota.zip"},
    {"united_arab_emirates", "/data/media/0/carrier/UnitedArabEmirates.ota.zip"},
    {"unitedarabemirates", "/data/media/0/carrier/UnitedArabEmirates.ota.zip"},
    {"vietnam", "/data/media/0/carrier/Vietnam.ota.zip"},
};

// The comparison covers only the length of the received word and ignores case, so table order
// decides between entries that share a start: "ind" gives India, "indo" gives Indonesia. A word
// longer than an entry cannot match it, so "indiax" falls through to the default package.
const char* packageOf(const char* word) {
  const size_t n = strlen(word);
  for (const carrier_package& p : kPackages) {
    if (strncasecmp(p.word, word, n) == 0) return p.package;
  }
  return kDefaultPackage;
}

// An existing path counts as success. Other failures are only logged; the caller notices them when
// opening the file fails. mkdir creates one level, so a parent has to be made before its child.
void makeDir(const char* path) {
  if (mkdir(path, kDirMode) != 0 && errno != EEXIST) {
    MMI_LOGE("mkdir: Fail creating directory %s", path);
  }
}

// Truncates `path` and writes `text`; false (logged) when it cannot be opened.
bool writeText(const char* path, const char* text) {
  // The "e" sets close-on-exec, so a child process started by system() does not inherit the file.
  FILE* f = fopen(path, "we");
  if (f == nullptr) {
    MMI_LOGE("%s open fail\n", path);
    return false;
  }
  const bool ok = fputs(text, f) >= 0;
  // The text is buffered, so a full disk may show up only when fclose flushes it. fclose comes
  // first in the expression so that the file is closed even when fputs failed.
  return fclose(f) == 0 && ok;
}

}  // namespace

bool carrier_word_ok(const char* word) {
  return word != nullptr && word[0] != '\0' && strpbrk(word, "\r\n") == nullptr;
}

bool switchFactory_write(char* word) {
  if (word == nullptr) return false;
  const size_t len = strlen(word);
  // Checked before anything touches the disk: a refused word leaves the previous action file as it
  // was.
  if (len > kMaxWord) {
    MMI_LOGE("buf len is too long, %d", static_cast<int>(len));
    return false;
  }
  if (!carrier_word_ok(word)) {
    MMI_LOGE("carrier word refused: empty or holds a line end");
    return false;
  }
  // Parent first, then the cache directory inside it.
  makeDir(kConfigureDir);
  makeDir(kConfigureCacheDir);
  char line[kLineBuf];
  snprintf(line, sizeof(line), "strNewSpec=%s", word);
  if (!writeText(kActionFile, line)) return false;
  MMI_LOGI("switchFactory_write %s", word);
  return true;
}

bool recovery_command_write() {
  std::lock_guard<std::mutex> guard(cmd_data_lock);
  return recovery_command_write_locked();
}

bool recovery_command_write_locked() {
  // An empty word would select the first carrier's package.
  if (!carrier_word_ok(cmd_data)) {
    MMI_LOGE("carrier word refused: empty or holds a line end");
    return false;
  }
  makeDir(kRecoveryDir);
  char line[kLineBuf];
  snprintf(line, sizeof(line), "--update_package=%s", packageOf(cmd_data));
  if (!writeText(kRecoveryCommand, line)) return false;
  MMI_LOGI("recovery_command_write is %s", line);
  return true;
}

carrier_writers carrier_switch_writers() {
  carrier_writers writers{g_actionWriter.load(), g_recoveryWriter.load()};
  if (writers.action == nullptr) writers.action = switchFactory_write;
  if (writers.recovery == nullptr) writers.recovery = recovery_command_write_locked;
  return writers;
}

void replace_carrier_writers(carrier_writers writers) {
  g_actionWriter.store(writers.action);
  g_recoveryWriter.store(writers.recovery);
}

bool getCurrentFactory(char* out) {
  FILE* f = fopen(kCurrentCarrierFile, "re");
  if (f == nullptr) {
    __android_log_print(ANDROID_LOG_ERROR, "Diag_Server_main", "getCurrentFactory open file fail, %s",
                        strerror(errno));
    return false;
  }
  char line[kCarrierText];
  // fgets stops after 99 characters, so a longer line comes in pieces and each piece is parsed as
  // a line of its own.
  while (fgets(line, sizeof(line), f) != nullptr) {
    char key[kCarrierText] = {0};
    char value[kCarrierText] = {0};
    if (parse_nv_by_indicator(line, '=', key, sizeof(key), value, sizeof(value)) != 0) continue;
    char* k = trim(key);
    char* v = trim(value);
    // A key without a value does not end the search; a later line can still supply it.
    if (*k == '\0' || *v == '\0') continue;
    MMI_LOGI("getline: %s = %s\n", k, v);
    // Compares only the first 8 characters, so a key that continues after "strSpec1" matches too.
    // The first match wins, and without one `out` is not touched, so the caller should preset it.
    if (strncmp(k, kCurrentCarrierKey, strlen(kCurrentCarrierKey)) == 0) {
      snprintf(out, kCarrierText, "%s", v);
      break;
    }
  }
  fclose(f);
  return true;
}

bool getSwichFacotryFlag() { return check_file_exist(kSwitchFlag); }

void do_erase_userdata() {
  MMI_LOGI("do_erase_userdata begin");
  makeDir(kRecoveryDir);
  writeText(kRecoveryCommand, "--wipe_data\n--shutdown_after\n");
  MMI_LOGI("do_erase_userdata end");
  // system() returns once the shell has finished, so the command file is already closed before the
  // reboot is requested.
  system("reboot recovery");
  // No exit handlers: the diag library's other threads are still running.
  _exit(0);
}
