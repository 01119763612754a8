#pragma once
// The command table of the message kind "query": words that answer one piece
// of device or product information as a short text.
#include <mutex>
#include <string>

#include "ata/ata_comm_base.h"

class ata_query : public ata_comm_base {
 public:
  // Keys of the "checkdeviceinfo" section, in the order they are read and cached.
  static constexpr int kDeviceKeys = 25;

  ata_query();
  ~ata_query() override;

  // True only when the word was served and left a non-empty answer.
  bool dealCmds(ata_msg_t* msg) override;

  // "hwinfo": one hardware-information text, or the device check report.
  bool hwinfo(ATParameter& p);

 private:
  std::string checkDevices();

  // One text per "checkdeviceinfo" key; a key missing from a report keeps
  // the text of the previous report.
  std::string devCache[kDeviceKeys];
  // A serial worker and a diag thread may run reports at once.
  std::mutex reportLock;
};
