#pragma once
// The AT handler framework: a table maps a command word to an ATHandler, and
// dealCmds finds the entry that serves a message, checks build mode and
// argument count, runs it and leaves its answer in the message.
//
// A derived table files its words in its constructor, one line per word:
//   addCmd("VERSION", 0, [](ATParameter& p) { ...; return true; });
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ata/ata_msg.h"

class factoryInterfaceUtils;
class bspFactoryComm;

// Builds that serve an entry. A build is a factory build when
// "ro.factory_mode" | "ro.vendor.vl_factory_mode" equals 1.
enum SupportVersion : int32_t {
  kFactory = 0,     // factory builds only
  kNonFactory = 1,  // other builds only
  kAlways = 2,      // every build
};

// What a handler gets: the arguments, the message text as it came, and the
// answer it writes.
struct ATParameter {
  std::vector<std::string> params;
  std::string cmdText;
  std::string rtMsg;
};

// The item of a "WORD,item" text (params[1]); "" when a direct caller gave
// none, since only the framework guarantees the count.
const std::string& paramItem(const ATParameter& p);

struct ATHandler {
  ATHandler(int paramNum, std::function<bool(ATParameter&)> handler);

  SupportVersion version;                    // kAlways from the constructor
  std::function<bool(ATParameter&)> handler; // true means pass
  int32_t paramNum;                          // 0 or less: no check
};

// Dispatch on a whole AT line ("AT+NAME=a,b"): a word matches anywhere in the
// line and paramNum is the exact count of arguments behind "=". The base of
// customer tables.
class ata_base {
 public:
  ata_base();
  virtual ~ata_base();

  virtual bool dealCmds(ata_msg_t* msg);
  // True when key is empty or occurs in text (case-sensitive).
  virtual bool findCmd(std::string text, std::string key);

  static bool checkVersion(SupportVersion v);

  // Files one word; a word filed again replaces its entry.
  void addCmd(const std::string& word, int paramNum, std::function<bool(ATParameter&)> handler);

  std::unordered_map<std::string, ATHandler*> cmdMap;  // owned entries
  factoryInterfaceUtils* utils;                        // owned
  bspFactoryComm* facade;  // the facade instance when the table was built; not owned

 protected:
  // The first entry in map order whose word `matches` and whose build mode
  // is served; nullptr when none.
  template <typename Match>
  ATHandler* findEntry(Match matches) {
    for (auto& entry : cmdMap) {
      if (entry.second == nullptr || !matches(entry.first)) continue;
      if (!checkVersion(entry.second->version)) continue;
      return entry.second;
    }
    return nullptr;
  }
  // The step every table shares: runs the entry's handler on `params` and
  // writes its answer into the message (result 0 when it passed). True: the
  // message was served.
  bool runEntry(const ATHandler& entry, std::vector<std::string> params, ata_msg_t* msg);
};
