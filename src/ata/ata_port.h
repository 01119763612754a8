#pragma once
// The USB serial gadget port: the free functions that wait for the gadget,
// open, configure, read and write the port.
#include <string>

// True when the gadget is configured; a device without the state node
// counts as configured.
bool is_usb_state_plugin();
// Opens and configures the port (115200, raw); the descriptor or -1.
int open_usb(const char* path);
int open_usb();  // "/dev/ttyGS0"
// A read of fewer than the port's 5 bytes is handed over only after this
// long without a further byte (its VTIME).
constexpr long kShortReadWaitMs = 2000;
// Raw 8N1 settings with hardware flow control at a speed index 0..8.
void initTermIO(int fd, int speedIndex);
// One read of at most size bytes into a zero-filled buf: the count, 0 for no
// data, -1 on a failed read or when the gadget went away meanwhile.
int read_a_line(int fd, char* buf, unsigned int size);
// One write of all bytes (NUL bytes included); -1 for the descriptor -1.
int write_chars(int fd, const std::string& text);
int write_chars(int fd, const char* buf, unsigned int count);
// Opens "/dev/ttyGS<port-1>" (port 1..4) with the given line settings.
int open_usb_port(int port, int speed, int bits, char parity, int stop);
int set_baudrate_length_parity_stopbits(int fd, unsigned int speed, int bits, char parity,
                                        int stop);
