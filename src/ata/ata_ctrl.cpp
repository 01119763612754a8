// The "ctrl" command table. Its words are filed here one line per word; a
// word it does not hold is answered false by dealCmds and goes on to the
// application client.
#include "ata/ata_ctrl.h"

ata_ctrl::ata_ctrl() {}

ata_ctrl::~ata_ctrl() {}
