#pragma once
// The command table of the message kind "ctrl": words that set or switch one
// thing of the phone or write one item of factory data, answered pass/fail.
#include "ata/ata_comm_base.h"

class ata_ctrl : public ata_comm_base {
 public:
  ata_ctrl();
  ~ata_ctrl() override;
};
