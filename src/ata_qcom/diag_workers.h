#pragma once
// Worker threads of the diag commands whose effect outlasts the diag reply,
// the actions behind them, and a one-shot timer. The commands hand their
// work to diag_schedule, one worker per kind; diag_start_worker starts a
// detached thread of its own. Nobody joins or waits for them, and each gets
// by value what it reads.
#include <stdint.h>

// Starts `body(arg)` on a new detached thread; 0 when it was started.
int diag_start_worker(void* (*body)(void*), void* arg);

// The work a station request starts, one worker per kind, so that repeated
// requests cannot pile up threads: a request while its job still waits
// moves the deadline to `seconds` from now (the jobs wait once, whatever
// the count of requests); one while the job runs asks for one more run
// after it. The worker thread ends when nothing is pending. 0 once the job
// is due, -1 when no thread could be started for it.
enum class diag_job {
  kLedTipClose,    // close_led_tip's action: ctrl "led,close"
  kIdle,           // system_idle_fun
  kReboot,         // system_reboot_fun
  kCarrierSwitch,  // switch_factory_fun
};
int diag_schedule(diag_job job, unsigned seconds = 0);

// Sleeps the delay carried in the argument's value (0 to 255 seconds, see
// led_tip_delay), then sends ctrl "led,close" and logs "close led tip sucess".
void* close_led_tip(void* delay);
// The argument of close_led_tip: the delay by value, so the thread owns it
// after the handler that started it has returned.
inline void* led_tip_delay(uint8_t seconds) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(seconds));
}

// send_power_cmd("power,sleep").
void* system_idle_fun(void*);
// A 500 microsecond pause, then a direct restart of the system.
void* system_reboot_fun(void*);
// The carrier switch: switchFactory_write(cmd_data), recovery_command_write,
// system("reboot recovery"), stopping at the first step that fails. Holds
// cmd_data_lock across the three steps; the argument is not read.
void* switch_factory_fun(void*);

// The carrier switch in the caller's thread: the failing step's 0, or the
// result of system().
int switch_factory_command();
// system("reboot recovery") / system("reboot bootloader"); usable as timer
// routines.
void recovery_reboot(void*);
void fastboot_reboot(void*);

// Arms a one-shot timer on CLOCK_BOOTTIME_ALARM that calls fn(NULL) on a new
// thread `seconds` seconds from now. 0, or -1 when the timer cannot be
// created or armed. The timer is never deleted.
int qendiag_timer_def(int seconds, void (*fn)(void*));
