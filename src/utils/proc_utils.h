#pragma once
// Process and system utilities: shell commands and programs, finding and
// signalling processes, and device-state probes (modem, boot device, SD
// card, build and boot mode). No state is kept between calls.
#include <stddef.h>

#include <string>

// Descriptor of exe_cmd.
struct exec_cmd_t {
  char* path;       // program, executed directly (no shell)
  char** argv;      // argument vector ended by a null pointer
  char* result;     // caller's buffer for the collected lines, starts empty
  char* stop_str;   // a line containing it ends the reading; null for none
  int pid;          // written: the child's process id
  int result_size;  // capacity of `result`, also the most output bytes read
};

// Called with the whole collected text and its length after every newline.
typedef void (*exe_cmd_callback_t)(char* text, int length);

// Runs `cmd` through the shell and returns its standard output.
std::string exe_sh_cmd(std::string cmd);
// The same, logging `shown` in place of a command line that carries a
// secret.
std::string exe_sh_cmd(const std::string& cmd, const std::string& shown);
// Runs a program with standard output and error piped back and collects its
// lines; 0, or -1 when it cannot start. Leaves SIGCHLD ignored process-wide.
int exe_cmd(exe_cmd_callback_t callback, exec_cmd_t* cmd);
// `s` as one single-quoted shell word, for outside text put into a command.
std::string shell_quote(const std::string& s);

// Fills `pids` with the ids of processes whose executable is `name`, ended
// by 0; 0, or -1 when /proc cannot be opened. At most `count` - 1 ids and
// the ending 0 are stored; the two-argument form fills the 32 entries of
// the list findProc passes.
int find_pid_by_name(const char* name, int* pids);
int find_pid_by_name(const char* name, int* pids, size_t count);
// Whether a process of that executable name runs, with `retries` more tries
// 100 ms apart.
bool findProc(std::string name, int retries);
// A null signal reaches `pid` (false for a pid of 0 or below).
bool is_proc_exist(int pid);
// Sends user signal 1 to the thread when a null signal reaches it.
int kill_thread(long thread);
// Kills and waits for the child `pid`; the wait result, or -1.
int kill_proc(int pid);
// Starts an existing program in a child that is not waited for; 0 with *pid
// set, or -1.
int fork_daemon(const char* path, char** argv, int* pid);

// 1 when the modem subsystem is "ONLINE", else 0.
int check_Modem_Status();
bool modem_is_online();
// The boot device link names a UFS device.
bool is_ufs();
// 1 when the SD card partition is listed in /proc/partitions, else 0.
int sdcard_test();
// The property's value as text, or `def` when it is unset or empty.
std::string property_text(const char* name, const char* def);
// A factory build: ro.factory_mode | ro.vendor.vl_factory_mode equals 1.
bool isFactoryVersion();
bool isATMMode();
bool isMetaMode();
// 1 meta, 0 normal, -1 anything else, from the boot mode node.
int getBootMode();
