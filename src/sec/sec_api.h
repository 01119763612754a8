#pragma once
// RSA routines of the factory-tool authority check: a key pair (the tool's
// public key from the vendor key table, the private key from its PEM file
// when the phone carries one) and PKCS#1 v1.5 blocks in both directions.
// Blocks are k bytes (k = key size in bytes); one encryption takes k - 11
// input bytes. Returned buffers come from malloc and are the caller's to free.
#include <openssl/types.h>

#include <string>

// Public keys of 2048 bits, four entries of a 256-byte modulus followed by
// a 3-byte exponent, both big-endian. Entry 0 is the factory tool's key.
constexpr const char* kRsaPublicKeyFile = "/vendor/etc/velqari/rsa_public_keys.bin";
constexpr int kRsaPublicKeyCount = 4;
constexpr int kRsaModulusBytes = 256;
constexpr int kRsaExponentBytes = 3;
constexpr int kRsaPublicKeyEntry = kRsaModulusBytes + kRsaExponentBytes;

// PEM private key without a pass phrase; read only, never written.
constexpr const char* kRsaPrivateKeyFile = "/vendor/etc/velqari/rsa_private_key.key";

// A new key from entry `index` (0 to 3) of the key table; null when the
// index, the file or the key is bad.
RSA* get_public_key(int index);
// The key of the private key file; null when it is missing or unreadable.
RSA* get_private_key();
// Diagnostic: loads both keys and reports on standard output.
void read_key();

class sec_api {
 public:
  sec_api();
  ~sec_api();
  sec_api(const sec_api&) = delete;
  sec_api& operator=(const sec_api&) = delete;

  // k of the public key; 0 without one.
  int get_rsa_public_size();
  // One k-byte block of the first k - 11 bytes of data (zero-padded).
  unsigned char* public_encrypt(unsigned char* data, int len);
  // That block as upper-case hex text; empty on failure.
  std::string public_encrypt_toHexStr(unsigned char* data, int len);
  unsigned char* private_encrypt(unsigned char* data, int len);
  // Plaintext of one k-byte block in a zero-filled k-byte buffer.
  unsigned char* private_decrypt(unsigned char* block);
  // Plaintext of one k-byte block in a zero-filled k + 1-byte buffer.
  char* public_decrypt(unsigned char* block);
  // Diagnostic round trip in both directions.
  void test();

 protected:
  RSA* public_key;   // owned
  RSA* private_key;  // owned; null without the key file
};
