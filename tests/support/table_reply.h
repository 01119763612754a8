#pragma once
// What one dispatch of a command table leaves: the verdict, the message and
// the serial reply a station would read.
#include <string>

#include "ata/ata_base.h"
#include "ata/ata_msg.h"

namespace table_test {

struct Reply {
  bool served;         // dealCmds' result
  std::string text;    // the message text afterwards
  int result;          // 0 pass, 1 fail; startResult when the table left it
  std::string serial;  // what ATA_result_process sends the station
};

inline Reply dispatch(ata_base& table, const char* sub, const std::string& text,
                      int startResult) {
  ata_msg_t m;
  m.sub = sub;
  m.msg = text;
  m.result = startResult;
  Reply r;
  r.served = table.dealCmds(&m);
  r.text = m.msg;
  r.result = m.result;
  ATA_result_process(&m, r.serial);
  return r;
}

}  // namespace table_test
