#pragma once
// Connection of a process to the diag service, and the callback channel on
// which a client exchanges raw packets with the modem.
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// Connects the process to the diag service; true on success. env is NULL.
bool Diag_LSM_Init(void* env);

// Receives each packet that comes back on the callback channel, on a thread
// of the library; returns 0 when it took the packet, -1 otherwise.
typedef int (*diag_callback_fn)(unsigned char* data, int len, void* context);

// Replaces the registered callback; context is handed back untouched.
void diag_register_callback(diag_callback_fn callback, void* context);

// Sends a request packet to processor `proc` over the callback channel; the
// answers reach the registered callback. 0 when sent, -1 for a bad packet.
int diag_callback_send_data(int proc, unsigned char* buf, int len);

// Logging modes of the connection.
enum {
  DIAG_MODE_USB = 1,       // packets go to the station
  DIAG_MODE_CALLBACK = 6,  // packets go to the callback channel
};

// Switches the logging mode; params is NULL.
void diag_switch_logging(int mode, void* params);

#ifdef __cplusplus
}
#endif
