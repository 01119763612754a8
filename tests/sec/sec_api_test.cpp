// RSA routines over the vendor key files, checked against a station that
// holds the generated tool key.
#include "sec/sec_api.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <stdlib.h>

#include <memory>
#include <regex>

#include "control/log_capture.h"
#include "sec/rsa_keys.h"
#include "support/sim_root.h"

namespace {

using rsa_test::Bytes;

struct KeyFree {
  void operator()(RSA* k) const { RSA_free(k); }
};
using KeyPtr = std::unique_ptr<RSA, KeyFree>;

Bytes modulusOf(const RSA* key) {
  Bytes out(kRsaModulusBytes);
  BN_bn2binpad(RSA_get0_n(key), out.data(), static_cast<int>(out.size()));
  return out;
}

Bytes take(unsigned char* block, size_t n) {
  Bytes b;
  if (block != nullptr) b.assign(block, block + n);
  free(block);
  return b;
}

Bytes counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned char>(i * 7 + 1);
  return b;
}

class SecApi : public testing::Test {
 protected:
  void SetUp() override {
    rsa_test::installPublicTable();
    rsa_test::installPrivateKey(rsa_test::toolKey());
  }
};

TEST_F(SecApi, PublicKeyComesFromItsEntryOfTheTable) {
  struct Case {
    int index;
    EVP_PKEY* expected;  // null: refused
  } cases[] = {
      {0, rsa_test::toolKey()}, {1, rsa_test::otherKey()}, {3, rsa_test::otherKey()},
      {-1, nullptr},            {4, nullptr},
  };
  for (const Case& c : cases) {
    KeyPtr key(get_public_key(c.index));
    if (c.expected == nullptr) {
      EXPECT_EQ(key, nullptr) << c.index;
    } else {
      ASSERT_NE(key, nullptr) << c.index;
      EXPECT_EQ(modulusOf(key.get()), rsa_test::modulusOf(c.expected)) << c.index;
    }
  }
}

TEST_F(SecApi, ShortOrMissingTableGivesNoKey) {
  sim_root::writeNode(kRsaPublicKeyFile, std::string(2 * kRsaPublicKeyEntry + 10, '\x01'));
  EXPECT_NE(KeyPtr(get_public_key(1)), nullptr);
  EXPECT_EQ(KeyPtr(get_public_key(2)), nullptr);
  sim_root::removeNode(kRsaPublicKeyFile);
  EXPECT_EQ(KeyPtr(get_public_key(0)), nullptr);
}

// One block of k - 11 bytes: shorter input is zero-padded, longer cut.
TEST_F(SecApi, PublicEncryptTakesExactlyOneBlockOfInput) {
  sec_api sec;
  ASSERT_EQ(sec.get_rsa_public_size(), 256);
  for (size_t len : {0, 16, 245, 300}) {
    Bytes in = counting(len);
    Bytes block = take(sec.public_encrypt(in.data(), static_cast<int>(len)), 256);
    ASSERT_EQ(block.size(), 256u) << len;
    Bytes plain = rsa_test::privateDecrypt(rsa_test::toolKey(), block);
    Bytes expected = in;
    expected.resize(245, 0);
    EXPECT_EQ(plain, expected) << len;
  }
}

TEST_F(SecApi, HexTextIsTheBlockInUpperCase) {
  sec_api sec;
  Bytes in = counting(16);
  std::string hex = sec.public_encrypt_toHexStr(in.data(), 16);
  EXPECT_TRUE(std::regex_match(hex, std::regex("[0-9A-F]{512}"))) << hex;
  Bytes plain = rsa_test::privateDecrypt(rsa_test::toolKey(), rsa_test::fromHex(hex));
  ASSERT_EQ(plain.size(), 245u);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 16), in);
}

TEST_F(SecApi, EncryptLogsTheBlockFifteenBytesALine) {
  sec_api sec;
  Bytes in = counting(16);
  sim_log::clear();
  Bytes block = take(sec.public_encrypt(in.data(), 16), 256);
  std::string dump;
  for (const auto& e : sim_log::entries()) {
    size_t at = e.text.find("after encrypt hex:\n");
    if (at != std::string::npos) dump = e.text.substr(at + 19);
  }
  std::string expected;
  char b[4];
  for (size_t i = 0; i < block.size(); i++) {
    if (i > 0 && i % 15 == 0) expected += '\n';
    snprintf(b, sizeof(b), "%02X", block[i]);
    expected += std::string(b) + ":";
  }
  EXPECT_EQ(dump, expected);
  EXPECT_TRUE(sim_log::containsPart("encrypt len:256"));
}

TEST_F(SecApi, PrivateKeyDirections) {
  sec_api sec;
  Bytes in = counting(16);

  // Private encrypt: the station recovers it with the public key.
  Bytes block = take(sec.private_encrypt(in.data(), 16), 256);
  Bytes recovered = rsa_test::publicDecrypt(rsa_test::toolKey(), block);
  ASSERT_EQ(recovered.size(), 245u);
  EXPECT_EQ(Bytes(recovered.begin(), recovered.begin() + 16), in);

  // Private decrypt of what the station encrypted with the public key.
  Bytes toPhone = rsa_test::publicEncrypt(rsa_test::toolKey(), in);
  Bytes plain = take(sec.private_decrypt(toPhone.data()), 256);
  Bytes expected = in;
  expected.resize(256, 0);
  EXPECT_EQ(plain, expected);

  // Public decrypt: a zero-terminated k + 1-byte buffer.
  Bytes signedBlock = rsa_test::privateEncrypt(rsa_test::toolKey(), in);
  char* text = sec.public_decrypt(signedBlock.data());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Bytes(text, text + 16), in);
  EXPECT_EQ(text[256], 0);
  free(text);
}

TEST_F(SecApi, BlocksThatAreNotPkcs1Fail) {
  sec_api sec;
  Bytes garbage(256, 0x5A);
  EXPECT_EQ(sec.private_decrypt(garbage.data()), nullptr);
  EXPECT_EQ(sec.public_decrypt(garbage.data()), nullptr);
  EXPECT_EQ(sec.private_decrypt(nullptr), nullptr);
  EXPECT_EQ(sec.public_decrypt(nullptr), nullptr);
}

TEST_F(SecApi, WithoutPrivateKeyOnlyThePublicDirectionsWork) {
  struct Case {
    const char* what;
    std::string pem;  // empty: no file
  } cases[] = {
      {"missing", ""},
      {"not a key", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"},
      // Refused without asking anyone for the pass phrase.
      {"pass phrase", rsa_test::encryptedPem(rsa_test::toolKey())},
  };
  for (const Case& c : cases) {
    if (c.pem.empty()) {
      sim_root::removeNode(kRsaPrivateKeyFile);
    } else {
      rsa_test::installPrivateKeyText(c.pem);
    }
    EXPECT_EQ(KeyPtr(get_private_key()), nullptr) << c.what;
    sec_api sec;
    Bytes in = counting(16);
    Bytes block = rsa_test::publicEncrypt(rsa_test::toolKey(), in);
    EXPECT_EQ(sec.private_encrypt(in.data(), 16), nullptr) << c.what;
    EXPECT_EQ(sec.private_decrypt(block.data()), nullptr) << c.what;
    EXPECT_EQ(take(sec.public_encrypt(in.data(), 16), 256).size(), 256u) << c.what;
  }
}

TEST_F(SecApi, WithoutKeyTableEveryPublicDirectionFails) {
  sim_root::removeNode(kRsaPublicKeyFile);
  sec_api sec;
  Bytes in = counting(16);
  EXPECT_EQ(sec.get_rsa_public_size(), 0);
  EXPECT_EQ(sec.public_encrypt(in.data(), 16), nullptr);
  EXPECT_EQ(sec.public_encrypt_toHexStr(in.data(), 16), "");
  Bytes block = rsa_test::privateEncrypt(rsa_test::toolKey(), in);
  EXPECT_EQ(sec.public_decrypt(block.data()), nullptr);
  // The private key still works on its own.
  EXPECT_EQ(take(sec.private_encrypt(in.data(), 16), 256).size(), 256u);
}

TEST_F(SecApi, DiagnosticsRunWithAndWithoutKeys) {
  sec_api sec;
  sim_log::clear();
  sec.test();
  EXPECT_TRUE(sim_log::containsPart("public private "));
  EXPECT_TRUE(sim_log::containsPart("private public"));
  EXPECT_FALSE(sim_log::containsPart("enc error."));
  read_key();

  sim_root::removeNode(kRsaPrivateKeyFile);
  sim_root::removeNode(kRsaPublicKeyFile);
  sec_api bare;
  sim_log::clear();
  bare.test();
  EXPECT_TRUE(sim_log::containsPart("enc error."));
  read_key();
}

}  // namespace
