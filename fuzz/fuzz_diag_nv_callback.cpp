// Packets the modem side hands to the diag NV client's data callback while a
// request waits for its reply. The first input byte picks the request (an NV
// read, an NV write, another command, a transaction without a check), the
// next two its item or command byte; the rest is the packet handed over.
// The modem hands the input to the callback for the first request; for a
// refused input, and for any later request (a resend, the write's sync), it
// sends back the request's own bytes, a reply that always matches, so no
// input waits out the 2 s reply time.
#include <diag_lsm.h>

#include <mutex>
#include <vector>

#include "control/diag_control.h"
#include "diag/diag_nv.h"
#include "fuzz_phone.h"

namespace {

struct Modem {
  std::mutex mu;
  sim_diag::Packet input;
  bool inputGiven = true;
};

Modem& modem() {
  static Modem* m = new Modem;
  return *m;
}

// Runs on the diag library's callback thread, like the replies it sends.
std::vector<sim_diag::Packet> answer(const sim_diag::Packet& request) {
  Modem& m = modem();
  sim_diag::Packet input;
  {
    std::lock_guard<std::mutex> hold(m.mu);
    if (!m.inputGiven) input.swap(m.input);
    m.inputGiven = true;
  }
  // The trailing zero: the stand-in's callers hand one byte past the end.
  input.push_back(0);
  if (input.size() > 1 && process_diag_data(input.data(), static_cast<int>(input.size() - 1),
                                            nullptr) == 0) {
    return {};
  }
  return {request};
}

void connect() {
  static bool done = false;
  if (done) return;
  done = true;
  Diag_LSM_Init(nullptr);
  register_callback();
  sim_diag::setResponder(answer);
}

void sendRequest(uint8_t kind, uint16_t item) {
  switch (kind % 4) {
    case 0: {
      unsigned char out[kDiagNvDataMax + 3] = {};
      diag_nv_read(item, out, sizeof(out));
      break;
    }
    case 1: {
      unsigned char data[kDiagNvDataMax] = {};
      diag_nv_write(item, data, sizeof(data));
      break;
    }
    case 2: {
      unsigned char data[16] = {};
      diag_send_cmd(static_cast<unsigned char>(item), data, sizeof(data));
      break;
    }
    default: {
      const unsigned char request[1] = {static_cast<unsigned char>(item)};
      unsigned char reply[64] = {};
      process_reply(request, sizeof(request), reply, sizeof(reply));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  fuzz_phone::setUp();
  connect();
  {
    Modem& m = modem();
    std::lock_guard<std::mutex> hold(m.mu);
    m.input.assign(data + 3, data + size);
    m.inputGiven = false;
  }
  sendRequest(data[0], static_cast<uint16_t>(data[1] | (data[2] << 8)));
  return 0;
}
