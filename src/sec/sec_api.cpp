#include "sec/sec_api.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "fd_util.h"
#include "utils/mmi_log.h"

namespace {

struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;

// The four PKCS#1 v1.5 directions, as the RSA_* calls of the same names.
enum class Op { kPublicEncrypt, kPrivateEncrypt, kPrivateDecrypt, kPublicDecrypt };

// Output length, or -1. `out` holds at least k bytes. The RSA key is run
// through an EVP context of its own.
long rsaOp(RSA* rsa, Op op, const unsigned char* in, size_t inlen, unsigned char* out,
           size_t outcap) {
  if (rsa == nullptr) return -1;
  PkeyPtr key(EVP_PKEY_new());
  if (!key || EVP_PKEY_set1_RSA(key.get(), rsa) != 1) return -1;
  CtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!ctx) return -1;
  int ok = 0;
  switch (op) {
    case Op::kPublicEncrypt: ok = EVP_PKEY_encrypt_init(ctx.get()); break;
    case Op::kPrivateEncrypt: ok = EVP_PKEY_sign_init(ctx.get()); break;
    case Op::kPrivateDecrypt: ok = EVP_PKEY_decrypt_init(ctx.get()); break;
    case Op::kPublicDecrypt: ok = EVP_PKEY_verify_recover_init(ctx.get()); break;
  }
  if (ok <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) return -1;
  if (op == Op::kPrivateDecrypt) {
    // A bad block must fail, not decrypt to substitute bytes (libraries that
    // know implicit rejection honour this; older ones ignore it).
    unsigned int off = 0;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint("implicit-rejection", &off),
                           OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(ctx.get(), params);
  }
  size_t outlen = outcap;
  switch (op) {
    case Op::kPublicEncrypt: ok = EVP_PKEY_encrypt(ctx.get(), out, &outlen, in, inlen); break;
    case Op::kPrivateEncrypt: ok = EVP_PKEY_sign(ctx.get(), out, &outlen, in, inlen); break;
    case Op::kPrivateDecrypt: ok = EVP_PKEY_decrypt(ctx.get(), out, &outlen, in, inlen); break;
    case Op::kPublicDecrypt:
      ok = EVP_PKEY_verify_recover(ctx.get(), out, &outlen, in, inlen);
      break;
  }
  return ok > 0 ? static_cast<long>(outlen) : -1;
}

int keySize(RSA* key) { return key == nullptr ? 0 : RSA_size(key); }

// Diagnostic text of a block: "%02X:" per byte, a newline before every
// fifteenth.
std::string hexDump(const unsigned char* p, int n) {
  std::string s;
  char b[4];
  for (int i = 0; i < n; i++) {
    if (i > 0 && i % 15 == 0) s += '\n';
    snprintf(b, sizeof(b), "%02X", p[i]);
    s += b;
    s += ':';
  }
  return s;
}

std::string hexText(const unsigned char* p, int n) {
  std::string s;
  char b[4];
  for (int i = 0; i < n; i++) {
    snprintf(b, sizeof(b), "%02X", p[i]);
    s += b;
  }
  return s;
}

// The key file carries no pass phrase; never ask for one.
int noPassphrase(char*, int, int, void*) { return 0; }

bool readEntry(int index, unsigned char* entry) {
  unique_fd fd(open_cloexec(kRsaPublicKeyFile, O_RDONLY));
  if (!fd.ok()) return false;
  size_t got = 0;
  off_t at = static_cast<off_t>(index) * kRsaPublicKeyEntry;
  while (got < static_cast<size_t>(kRsaPublicKeyEntry)) {
    const ssize_t n = retry_eintr(
        [&] { return pread(fd.get(), entry + got, kRsaPublicKeyEntry - got, at + got); });
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The first min(k - 11, len) bytes of data, zero-padded to k - 11, as one
// k-byte block; null on failure.
unsigned char* encryptBlock(RSA* key, Op op, const unsigned char* data, int len) {
  int k = keySize(key);
  if (k <= 11) return nullptr;
  int m = k - 11;
  printf("len:%d\n", m);
  std::unique_ptr<unsigned char[]> in(new unsigned char[m]());
  int take = std::min(m, std::max(len, 0));
  if (data != nullptr && take > 0) memcpy(in.get(), data, take);
  unsigned char* out = static_cast<unsigned char*>(calloc(1, k));
  if (out == nullptr) return nullptr;
  if (rsaOp(key, op, in.get(), m, out, k) != k) {
    free(out);
    return nullptr;
  }
  return out;
}

void logBlock(const unsigned char* block, int k) {
  std::string dump = hexDump(block, k);
  printf("\n%s\n", dump.c_str());
  MMI_LOG_AS(3, "encrypt", "encrypt len:%d", k);
  MMI_LOG_AS(3, "encrypt", "after encrypt hex:\n%s", dump.c_str());
}

}  // namespace

RSA* get_public_key(int index) {
  if (index < 0 || index >= kRsaPublicKeyCount) return nullptr;
  unsigned char entry[kRsaPublicKeyEntry];
  if (!readEntry(index, entry)) return nullptr;
  BnPtr n(BN_bin2bn(entry, kRsaModulusBytes, nullptr));
  BnPtr e(BN_bin2bn(entry + kRsaModulusBytes, kRsaExponentBytes, nullptr));
  if (!n || !e || BN_is_zero(n.get()) || BN_is_zero(e.get())) return nullptr;
  RSA* key = RSA_new();
  if (key == nullptr) return nullptr;
  // The key owns both numbers once they are set.
  if (RSA_set0_key(key, n.get(), e.get(), nullptr) != 1) {
    RSA_free(key);
    return nullptr;
  }
  n.release();
  e.release();
  return key;
}

RSA* get_private_key() {
  FILE* fp = fopen(kRsaPrivateKeyFile, "re");
  if (fp == nullptr) {
    perror("open key file error");
    return nullptr;
  }
  RSA* key = PEM_read_RSAPrivateKey(fp, nullptr, noPassphrase, nullptr);
  fclose(fp);
  if (key == nullptr) {
    ERR_print_errors_fp(stdout);
    return nullptr;
  }
  return key;
}

void read_key() {
  RSA* priv = get_private_key();
  RSA* pub = get_public_key(0);
  printf("----------public------------------\n");
  printf("-------------end-----------------\n");
  RSA_free(pub);
  RSA_free(priv);
}

sec_api::sec_api() : public_key(get_public_key(0)), private_key(get_private_key()) {}

sec_api::~sec_api() {
  RSA_free(public_key);
  RSA_free(private_key);
}

int sec_api::get_rsa_public_size() { return keySize(public_key); }

unsigned char* sec_api::public_encrypt(unsigned char* data, int len) {
  unsigned char* block = encryptBlock(public_key, Op::kPublicEncrypt, data, len);
  if (block == nullptr) {
    ERR_print_errors_fp(stdout);
    return nullptr;
  }
  int k = keySize(public_key);
  printf("encrypt len:%d\nafter encrypt hex:", k);
  logBlock(block, k);
  return block;
}

std::string sec_api::public_encrypt_toHexStr(unsigned char* data, int len) {
  unsigned char* block = public_encrypt(data, len);
  if (block == nullptr) return std::string();
  std::string text = hexText(block, keySize(public_key));
  MMI_LOGI("hexStr:%s", text.c_str());
  free(block);
  return text;
}

unsigned char* sec_api::private_encrypt(unsigned char* data, int len) {
  unsigned char* block = encryptBlock(private_key, Op::kPrivateEncrypt, data, len);
  if (block == nullptr) {
    ERR_clear_error();
    return nullptr;
  }
  printf("\nafter encrypt hex:");
  logBlock(block, keySize(private_key));
  return block;
}

unsigned char* sec_api::private_decrypt(unsigned char* block) {
  int k = keySize(private_key);
  printf("rsa_len:%d\n", k);
  if (block == nullptr) {
    printf("str in null\n");
    return nullptr;
  }
  if (k <= 0) return nullptr;
  unsigned char* out = static_cast<unsigned char*>(calloc(1, k));
  if (out == nullptr) return nullptr;
  if (rsaOp(private_key, Op::kPrivateDecrypt, block, k, out, k) < 0) {
    ERR_print_errors_fp(stdout);
    free(out);
    return nullptr;
  }
  return out;
}

char* sec_api::public_decrypt(unsigned char* block) {
  int k = keySize(public_key);
  if (block == nullptr || k <= 0) return nullptr;
  unsigned char* out = static_cast<unsigned char*>(calloc(1, k + 1));
  if (out == nullptr) return nullptr;
  if (rsaOp(public_key, Op::kPublicDecrypt, block, k, out, k) < 0) {
    ERR_clear_error();
    free(out);
    return nullptr;
  }
  return reinterpret_cast<char*>(out);
}

void sec_api::test() {
  RSA* priv = get_private_key();
  RSA* pub = get_public_key(0);
  unsigned char in[16];
  if (RAND_bytes(in, sizeof(in)) != 1) {
    MMI_LOGI("rand_bytes is error.");
  } else {
    std::string inHex = hexDump(in, sizeof(in));

    printf("public private\n");
    MMI_LOGI("public private ");
    printf("in rand hex:\n%s\n", inHex.c_str());
    MMI_LOGI("in rand hex:%s", inHex.c_str());
    unsigned char* enc = public_encrypt(in, sizeof(in));
    if (enc == nullptr) {
      printf("enc error.\n");
      MMI_LOGE("enc error.");
    } else {
      MMI_LOGI("en_hex:%s", hexText(enc, keySize(public_key)).c_str());
      unsigned char* dec = private_decrypt(enc);
      std::string outHex = dec != nullptr ? hexDump(dec, sizeof(in)) : std::string();
      printf("out rand hex:\n%s\n", outHex.c_str());
      MMI_LOGI("out rand hex:%s", outHex.c_str());
      free(dec);
      free(enc);
    }

    printf("private public\n");
    MMI_LOGI("private public");
    printf("in rand hex:\n%s\n", inHex.c_str());
    MMI_LOGI("in rand hex:%s", inHex.c_str());
    enc = private_encrypt(in, sizeof(in));
    if (enc == nullptr) {
      printf("enc error.\n");
      MMI_LOGE("enc error.");
    } else {
      MMI_LOGI("en_hex:%s", hexText(enc, keySize(private_key)).c_str());
      char* dec = public_decrypt(enc);
      std::string outHex =
          dec != nullptr ? hexDump(reinterpret_cast<unsigned char*>(dec), sizeof(in)) : "";
      printf("out rand hex:\n%s\n", outHex.c_str());
      MMI_LOGI("out rand hex:%s", outHex.c_str());
      free(dec);
      free(enc);
    }
  }
  RSA_free(pub);
  RSA_free(priv);
}
