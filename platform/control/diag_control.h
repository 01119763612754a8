#pragma once
// Test and simulator control of the diag library stand-in: the station side
// (inject a request, read the reply the tables gave), the connection
// (Diag_LSM_Init failures), the reply allocator, and the modem behind the
// callback channel (a small NV store, or a responder of the caller's own).
#include <stdint.h>

#include <functional>
#include <optional>
#include <vector>

namespace sim_diag {

using Packet = std::vector<uint8_t>;

// ---- station side ---------------------------------------------------------

enum class Outcome {
  kReply,    // `reply` holds the reply packet
  kNoReply,  // the handler answered NULL
  kTimeout,  // the handler has not returned yet; its reply is dropped
  kTooLong,  // the request is longer than a u16 length can say; not sent
};

struct Result {
  Outcome outcome;
  Packet reply;
};

// Hands one raw request to the registered tables, on a thread of the
// library, and waits up to timeoutMs for the handler's reply. A request that
// no row holds is answered with error reply 19 (19 followed by the request).
Result request(const Packet& req, int timeoutMs = 5000);

// Hands one raw request to the tables on the calling thread, which counts
// as the library's thread for it, and returns once the handler has: the
// station's connection serves its own requests with no handoff and no lock
// shared with other connections. Never kTimeout.
Result serve(const Packet& req);

// ---- connection -----------------------------------------------------------

// The next `count` calls of Diag_LSM_Init fail.
void failInit(int count);
// Calls of Diag_LSM_Init so far, failed ones included.
int initCalls();
// True once a Diag_LSM_Init call has succeeded.
bool connected();

// Logging modes passed to diag_switch_logging, in order.
std::vector<int> loggingModes();

// ---- reply buffers --------------------------------------------------------

// The next `count` calls of diagpkt_subsys_alloc answer NULL.
void failNextAlloc(int count);

// ---- callback channel -----------------------------------------------------

// Calls of diag_register_callback so far, and the context of the last one.
int callbackRegistrations();
void* callbackContext();

// The packets sent with diag_callback_send_data, in order: the latest 1024.
std::vector<Packet> sentPackets();
void clearSentPackets();

// Replaces the modem: each packet sent on the callback channel is handed to
// `responder`, and each packet it returns is delivered to the registered
// callback in order. An empty function restores the modem.
using Responder = std::function<std::vector<Packet>(const Packet& request)>;
void setResponder(Responder responder);

// Delivers one packet to the registered callback on the library's callback
// thread and returns what it answered; nullopt when no callback is set.
std::optional<int> deliver(const Packet& packet);

// ---- the modem ------------------------------------------------------------
// NV read (38) and write (39) requests of 134 bytes: [cmd, u16 item, 131
// data bytes]. The reply is that body followed by a u16 status and a u16
// CRC, HDLC-escaped (0x7E -> 7D 5E, 0x7D -> 7D 5D) and closed by 0x7E. A
// read of an item never written answers status kNvInactive with zero data;
// a write stores the 131 data bytes. A file-system sync [75, 19, u16 48,
// u16 sequence, '/', 0] answers [75, 19, u16 48, u16 sequence, u32 0,
// u32 0]. Anything else answers [19] + request.

constexpr uint16_t kNvDone = 0;
constexpr uint16_t kNvInactive = 5;

void setNvItem(uint16_t item, const Packet& data);  // stores up to 131 bytes, zero-filled
std::optional<Packet> nvItem(uint16_t item);        // the 131 stored bytes

enum class Answer {
  kNormal,
  kNone,          // the request gets no reply
  kWrongCommand,  // the reply's first byte is changed
  kWrongItem,     // an NV reply names the next item id
};
// The next `count` requests on the callback channel are answered this way.
void answerNext(Answer how, int count = 1);

// Frames an NV body as the modem sends it (status, CRC, escaping, 0x7E).
Packet nvFrame(const Packet& body, uint16_t status = kNvDone);
// An NV request body as the library sends it: [cmd, u16 item, 131 data
// bytes], `data` zero-filled (and cut) to 131 bytes.
Packet nvRequest(uint8_t cmd, uint16_t item, const Packet& data = {});

}  // namespace sim_diag
