// Shared test main: refuses to run anywhere but on the simulated phone,
// since the library writes fixed device paths and may ask for a reboot.
#include <gtest/gtest.h>
#include <stdio.h>

#include "control/log_capture.h"
#include "support/sim_root.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!sim_root::inside()) {
    fprintf(stderr, "refusing to run outside sim/sandbox\n");
    return 2;
  }
  sim_log::setEcho(getenv("FI_LOG_ECHO") != nullptr);
  return RUN_ALL_TESTS();
}
