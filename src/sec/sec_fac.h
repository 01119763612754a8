#pragma once
// The factory-tool challenge: the phone hands out a random 16-byte challenge
// encrypted with the tool's public key, and accepts a station that returns
// the challenge encrypted with the tool's private key. The challenge and the
// outcome are shared by all objects; one challenge is outstanding at a time.
#include <string>

#include "sec/sec_api.h"

constexpr int kChallengeBytes = 16;

class sec_fac : public sec_api {
 public:
  sec_fac();
  ~sec_fac();

  // Draws a new challenge; its encryption as hex text, empty on failure.
  std::string set_authority();
  // Checks the station's raw k-byte block and records the outcome; refused
  // while no challenge has been handed out.
  bool check_authority(char* response);
  bool check_authority_pass();
};
