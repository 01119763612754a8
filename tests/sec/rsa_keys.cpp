#include "sec/rsa_keys.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "sec/sec_api.h"
#include "support/sim_root.h"

namespace rsa_test {

namespace {

Bytes bnParam(EVP_PKEY* key, const char* name, int width) {
  BIGNUM* bn = nullptr;
  Bytes out(width, 0);
  if (EVP_PKEY_get_bn_param(key, name, &bn) == 1) BN_bn2binpad(bn, out.data(), width);
  BN_free(bn);
  return out;
}

std::string pemOf(EVP_PKEY* key, const EVP_CIPHER* cipher) {
  BIO* bio = BIO_new(BIO_s_mem());
  static char pass[] = "station";
  PEM_write_bio_PrivateKey(bio, key, cipher, nullptr, 0, nullptr, cipher ? pass : nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, n);
  BIO_free(bio);
  return pem;
}

enum class Op { kEncrypt, kSign, kDecrypt, kRecover };

Bytes run(EVP_PKEY* key, Op op, const Bytes& in) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
  Bytes out(EVP_PKEY_get_size(key));
  size_t outlen = out.size();
  int ok = 0;
  switch (op) {
    case Op::kEncrypt:
      ok = EVP_PKEY_encrypt_init(ctx) > 0 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
           EVP_PKEY_encrypt(ctx, out.data(), &outlen, in.data(), in.size()) > 0;
      break;
    case Op::kSign:
      ok = EVP_PKEY_sign_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
           EVP_PKEY_sign(ctx, out.data(), &outlen, in.data(), in.size()) > 0;
      break;
    case Op::kDecrypt:
      ok = EVP_PKEY_decrypt_init(ctx) > 0 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
           EVP_PKEY_decrypt(ctx, out.data(), &outlen, in.data(), in.size()) > 0;
      break;
    case Op::kRecover:
      ok = EVP_PKEY_verify_recover_init(ctx) > 0 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
           EVP_PKEY_verify_recover(ctx, out.data(), &outlen, in.data(), in.size()) > 0;
      break;
  }
  EVP_PKEY_CTX_free(ctx);
  if (!ok) return {};
  out.resize(outlen);
  return out;
}

}  // namespace

EVP_PKEY* toolKey() {
  static EVP_PKEY* k = EVP_RSA_gen(2048);
  return k;
}

EVP_PKEY* otherKey() {
  static EVP_PKEY* k = EVP_RSA_gen(2048);
  return k;
}

Bytes modulusOf(EVP_PKEY* key) { return bnParam(key, OSSL_PKEY_PARAM_RSA_N, kRsaModulusBytes); }

void installPublicTable() {
  std::string table;
  for (int i = 0; i < kRsaPublicKeyCount; i++) {
    EVP_PKEY* key = i == 0 ? toolKey() : otherKey();
    Bytes n = modulusOf(key);
    Bytes e = bnParam(key, OSSL_PKEY_PARAM_RSA_E, kRsaExponentBytes);
    table.append(n.begin(), n.end());
    table.append(e.begin(), e.end());
  }
  sim_root::writeNode(kRsaPublicKeyFile, table);
}

void installPrivateKey(EVP_PKEY* key) { installPrivateKeyText(pemOf(key, nullptr)); }
void installPrivateKeyText(const std::string& pem) { sim_root::writeNode(kRsaPrivateKeyFile, pem); }
std::string encryptedPem(EVP_PKEY* key) { return pemOf(key, EVP_aes_128_cbc()); }

Bytes publicEncrypt(EVP_PKEY* key, const Bytes& in) { return run(key, Op::kEncrypt, in); }
Bytes privateEncrypt(EVP_PKEY* key, const Bytes& in) { return run(key, Op::kSign, in); }
Bytes privateDecrypt(EVP_PKEY* key, const Bytes& block) { return run(key, Op::kDecrypt, block); }
Bytes publicDecrypt(EVP_PKEY* key, const Bytes& block) { return run(key, Op::kRecover, block); }

Bytes fromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace rsa_test
