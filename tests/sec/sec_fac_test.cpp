// The factory-tool challenge: a station holding the tool key answers it.
#include "sec/sec_fac.h"

#include <gtest/gtest.h>

#include "control/log_capture.h"
#include "sec/rsa_keys.h"
#include "support/sim_root.h"

namespace {

using rsa_test::Bytes;

// The station's part: decrypt the challenge text with the tool's private
// key and return the first 16 bytes encrypted with it.
Bytes challengeOf(const std::string& hex) {
  Bytes plain = rsa_test::privateDecrypt(rsa_test::toolKey(), rsa_test::fromHex(hex));
  EXPECT_EQ(plain.size(), 245u);
  for (size_t i = kChallengeBytes; i < plain.size(); i++) EXPECT_EQ(plain[i], 0) << i;
  plain.resize(kChallengeBytes);
  return plain;
}

Bytes answer(const Bytes& challenge) {
  return rsa_test::privateEncrypt(rsa_test::toolKey(), challenge);
}

bool check(sec_fac& fac, Bytes block) {
  return fac.check_authority(reinterpret_cast<char*>(block.data()));
}

class SecFac : public testing::Test {
 protected:
  void SetUp() override {
    rsa_test::installPublicTable();
    sim_log::clear();
  }
};

TEST_F(SecFac, StationHoldingTheToolKeyPasses) {
  sec_fac fac;
  std::string text = fac.set_authority();
  ASSERT_EQ(text.size(), 512u);
  EXPECT_TRUE(check(fac, answer(challengeOf(text))));
  EXPECT_TRUE(fac.check_authority_pass());
  // Shared by every object, and a new challenge keeps the outcome.
  sec_fac other;
  EXPECT_TRUE(other.check_authority_pass());
  other.set_authority();
  EXPECT_TRUE(fac.check_authority_pass());
}

TEST_F(SecFac, WrongAnswersFail) {
  sec_fac fac;
  Bytes challenge = challengeOf(fac.set_authority());
  struct Case {
    const char* what;
    Bytes plain;
  } cases[] = {
      {"last byte changed", [&] { Bytes b = challenge; b[15] ^= 1; return b; }()},
      {"first byte changed", [&] { Bytes b = challenge; b[0] ^= 0x80; return b; }()},
      {"only fifteen bytes", Bytes(challenge.begin(), challenge.begin() + 15)},
  };
  for (const Case& c : cases) {
    if (c.plain.size() == 15 && challenge[15] == 0) continue;  // would be the right answer
    Bytes block = answer(c.plain);
    EXPECT_FALSE(check(fac, block)) << c.what;
    EXPECT_FALSE(fac.check_authority_pass()) << c.what;
  }
  // An answer encrypted with another key does not decrypt.
  EXPECT_FALSE(check(fac, rsa_test::privateEncrypt(rsa_test::otherKey(), challenge)));
  EXPECT_TRUE(check(fac, answer(challenge)));
}

TEST_F(SecFac, UndecryptableAnswerKeepsThePreviousOutcome) {
  sec_fac fac;
  Bytes challenge = challengeOf(fac.set_authority());
  ASSERT_TRUE(check(fac, answer(challenge)));
  EXPECT_FALSE(check(fac, Bytes(256, 0x33)));
  EXPECT_TRUE(sim_log::containsPart("public_dec error."));
  EXPECT_TRUE(fac.check_authority_pass());
}

TEST_F(SecFac, AnswerWithoutAChallengeIsRefused) {
  sec_fac fac;
  // Zero bytes are what an undrawn challenge would hold.
  EXPECT_FALSE(check(fac, answer(Bytes(kChallengeBytes, 0))));
  EXPECT_FALSE(fac.check_authority_pass());
}

TEST_F(SecFac, WithoutTheKeyTableNoChallengeIsHandedOut) {
  sim_root::removeNode(kRsaPublicKeyFile);
  sec_fac fac;
  EXPECT_EQ(fac.set_authority(), "");
  EXPECT_FALSE(check(fac, answer(Bytes(kChallengeBytes, 0))));
  EXPECT_FALSE(fac.check_authority(nullptr));
  EXPECT_FALSE(fac.check_authority_pass());
}

}  // namespace
