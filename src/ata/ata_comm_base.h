#pragma once
// Dispatch on a word followed by comma-separated arguments ("NAME,a,b"), as
// the codec leaves "AT+QUERY=" and "AT+CTRL=" lines: the word is matched whole
// without regard to ASCII case, and paramNum is the least number of parts,
// the word included. Base of the "query" and "ctrl" tables.
#include <string>

#include "ata/ata_base.h"

class ata_comm_base : public ata_base {
 public:
  ata_comm_base();
  ~ata_comm_base() override;

  bool dealCmds(ata_msg_t* msg) override;
  // ASCII-case-insensitive equality of the two texts.
  bool findCmd(std::string text, std::string key) override;
};
