#pragma once
// The touch panel's open/short test (configuration section "touchext"):
// the driver's own proc node reporting "result=1", or, for panels without
// it, the vendor's test library loaded for one test from a configured path.
#include <string>

#include "hal/halBase.h"

class touchext : public halBase {
 public:
  explicit touchext(interfaceConf* conf);
  ~touchext() override;

  // The proc node's verdict when the node exists; otherwise the library
  // test when its device node exists. True when the panel passed.
  bool tpOpenShort();
  // The library test alone; the library is unloaded before this returns.
  bool gt915l_testOpenshort();

  std::string input_dir;                // the test's settings; ends in "/"
  std::string output_dir;               // the test's raw data; ends in "/"
  std::string libopenshort_file;        // the test library
  std::string gt915l_openshort_device;  // its presence selects the library test
  std::string ctp_openshort_proc;       // the driver's own test
};
