#pragma once
// A stand-in for the factory test application that a station can trust: it
// knows the run cases and words of a table (the profile's "/app.json") and
// fails everything else. A run case answers its verdict; a word answers its
// text with result 0; an unknown case or word, and an empty message, answer
// result 1 with the message left as it came.
#include <interfaces/factoryAta/1.0/IAtaMsgEvent.h>

#include <atomic>
#include <map>
#include <string>

class demo_app : public interfaces::factoryAta::V1_0::IAtaMsgEvent {
 public:
  // The table's path on the phone.
  static constexpr const char* kTablePath = "/app.json";

  // Reads the table; false (with `error`, naming the line and column) when
  // it cannot be read, is not strict JSON (comments allowed), has a key
  // other than "runcase" and "words" or neither, or a verdict other than
  // "pass" and "fail".
  bool load(const std::string& path, std::string* error);

  ::android::hardware::Return<void> onMsg(const interfaces::factoryAta::V1_0::AtaEventMsg& msg,
                                          onMsg_cb cb) override;
  int answered() const { return answered_; }

 private:
  std::map<std::string, bool> cases_;         // run case -> passes
  std::map<std::string, std::string> words_;  // word with its items -> answer text
  std::atomic<int> answered_{0};
};
