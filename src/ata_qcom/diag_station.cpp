// The station commands' part of the carrier switch.
#include "ata_qcom/diag_workers.h"

char cmd_data[101];

// No carrier-configure file is written: the switch stops at its first step.
bool switchFactory_write(char*) { return false; }
bool recovery_command_write() { return false; }
