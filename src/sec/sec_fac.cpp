#include "sec/sec_fac.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdlib.h>
#include <string.h>

#include "utils/mmi_log.h"

namespace {

// Shared by every sec_fac; one challenge is outstanding at a time.
unsigned char g_challenge[kChallengeBytes];
bool g_issued = false;  // a challenge has been handed out
bool g_pass = false;

}  // namespace

sec_fac::sec_fac() = default;
sec_fac::~sec_fac() = default;

std::string sec_fac::set_authority() {
  if (RAND_bytes(g_challenge, kChallengeBytes) != 1) {
    MMI_LOGI("rand_bytes is error.");
    return std::string();
  }
  std::string text = public_encrypt_toHexStr(g_challenge, kChallengeBytes);
  if (!text.empty()) g_issued = true;
  return text;
}

bool sec_fac::check_authority(char* response) {
  // Without a challenge the response would be compared with zero bytes
  // that nobody drew.
  if (!g_issued) {
    MMI_LOGE("no challenge issued.");
    return false;
  }
  char* plain = response != nullptr ? public_decrypt(reinterpret_cast<unsigned char*>(response))
                                    : nullptr;
  if (plain == nullptr) {
    MMI_LOGE("public_dec error.");
    return false;
  }
  g_pass = memcmp(plain, g_challenge, kChallengeBytes) == 0;
  free(plain);
  return g_pass;
}

bool sec_fac::check_authority_pass() { return g_pass; }
