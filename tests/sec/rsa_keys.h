#pragma once
// Keys generated at test time and put where the phone keeps them: the
// factory tool's pair (public half in entry 0 of the key table, private half
// in the private key file) and a second key for the other entries.
#include <openssl/types.h>

#include <string>
#include <vector>

namespace rsa_test {

using Bytes = std::vector<unsigned char>;

EVP_PKEY* toolKey();   // generated once per process
EVP_PKEY* otherKey();

// The key table with the tool key at entry 0 and the other key elsewhere.
void installPublicTable();
void installPrivateKey(EVP_PKEY* key);
void installPrivateKeyText(const std::string& pem);
std::string encryptedPem(EVP_PKEY* key);  // PEM protected by a pass phrase

// The station's side, PKCS#1 v1.5. Empty on failure.
Bytes publicEncrypt(EVP_PKEY* key, const Bytes& in);
Bytes privateEncrypt(EVP_PKEY* key, const Bytes& in);
Bytes privateDecrypt(EVP_PKEY* key, const Bytes& block);
Bytes publicDecrypt(EVP_PKEY* key, const Bytes& block);

Bytes modulusOf(EVP_PKEY* key);
Bytes fromHex(const std::string& hex);

}  // namespace rsa_test
