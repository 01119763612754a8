#pragma once
// The modem behind the diag stand-in's callback channel.
#include <vector>

#include "control/diag_control.h"

namespace diag_modem {

// The packets the modem sends back for one request (none for no answer).
std::vector<sim_diag::Packet> answer(const sim_diag::Packet& request);

}  // namespace diag_modem
