#pragma once
// Modem NV through the diag library's callback channel: one request at a
// time, each answered by the packet that the library hands to
// process_diag_data, waited for up to 2 seconds. The callers learn the
// outcome only from the reply bytes.

// NV item data is at most this many bytes.
constexpr int kDiagNvDataMax = 131;

// Reads item `id`; the reply packet ([38, u16 id, data...], at most outlen
// bytes) lands in `out`. Returns 0.
int diag_nv_read(int id, unsigned char* out, int outlen);
// Writes `len` bytes (0 to 131) of item `id`, then syncs the modem's file
// system; the write's reply (at most len bytes) replaces `data`. Returns 0,
// or -1 without sending anything when len is above 131.
int diag_nv_write(int id, unsigned char* data, int len);
// Sends `cmd` followed by the len bytes of `data` (at most 1197); the reply
// (at most len bytes) lands in `data`. Returns 0.
int diag_send_cmd(unsigned char cmd, unsigned char* data, int len);
// Sends the first min(len, 1197) bytes of `pkt` and one zero byte; the reply
// (at most len bytes) lands in `pkt`. Returns 0.
int diag_send_cmdext(unsigned char* pkt, int len);

// The data callback for diag_register_callback: 0 when the packet is the
// reply of the request in flight, -1 otherwise. context is not used.
int process_diag_data(unsigned char* data, int len, void* context);

// Registers process_diag_data with the diag library (context: an int
// holding 100) and logs "diag: register callback\n".
void register_callback();
// The same steps with the line logged under `func`: initDiag performs them
// as its own.
void register_callback_as(const char* func);

// One transaction whose reply is checked against the request (command byte,
// and item id for NV requests); a mismatch re-initialises the diag library,
// registers the callback again and sends the request once more.
void send_comand_check_respond(const unsigned char* request, int reqlen, unsigned char* reply,
                               int replylen);
// One plain transaction: send, wait up to 2 seconds, copy the reply.
void process_reply(const unsigned char* request, int reqlen, unsigned char* reply, int replylen);
