// Worker threads and the one-shot timer of the diag commands.
#include "ata_qcom/diag_workers.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/reboot.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_carrier.h"
#include "utils/detached_thread.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/system_restart.h"

namespace {

constexpr unsigned kRebootPauseUs = 500;

// sleep() that a signal does not cut short.
void sleepSeconds(unsigned seconds) {
  struct timespec left = {static_cast<time_t>(seconds), 0};
  // nanosleep writes the unslept time back into left, so a retry sleeps only the rest: interrupted
  // after 2 of 5 seconds, it goes on for 3. Errors other than EINTR end the wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The timer carries the routine itself as its value, so no state is shared between timers.
void timerExpired(union sigval value) {
  auto fn = reinterpret_cast<void (*)(void*)>(value.sival_ptr);
  if (fn != nullptr) fn(nullptr);
}

using Clock = std::chrono::steady_clock;

// The worker of one kind of job: its deadline, whether a run is pending,
// and whether its thread lives.
struct job_worker {
  job_worker(void* (*b)(void*), void* a) : body(b), arg(a) {}
  void* (*const body)(void*);
  void* const arg;
  std::mutex lock;
  std::condition_variable changed;
  Clock::time_point deadline;
  bool pending = false;
  bool live = false;
};

// The worker's thread: waits for the deadline (which requests may move),
// runs the job, and goes on while more was asked meanwhile.
void runWorker(job_worker* w) {
  std::unique_lock<std::mutex> hold(w->lock);
  while (w->pending) {
    if (Clock::now() < w->deadline) {
      w->changed.wait_until(hold, w->deadline);
      continue;
    }
    w->pending = false;
    hold.unlock();
    w->body(w->arg);
    hold.lock();
  }
  w->live = false;
}

// One line per kind: the thread body and its argument. The workers live as
// long as the process, since a thread may still wait in one at exit.
job_worker* workerOf(diag_job job) {
  static job_worker* const kWorkers[] = {
      new job_worker(close_led_tip, led_tip_delay(0)),
      new job_worker(system_idle_fun, nullptr),
      new job_worker(system_reboot_fun, nullptr),
      new job_worker(switch_factory_fun, nullptr),
  };
  static_assert(std::size(kWorkers) == static_cast<size_t>(diag_job::kCarrierSwitch) + 1,
                "one worker per kind of job");
  return kWorkers[static_cast<size_t>(job)];
}

}  // namespace

int diag_start_worker(void* (*body)(void*), void* arg) {
  // The pointer is captured by value but not what it points to, so a real object behind arg must
  // outlive the thread.
  return start_detached([body, arg] { body(arg); }) ? 0 : -1;
}

int diag_schedule(diag_job job, unsigned seconds) {
  job_worker* w = workerOf(job);
  std::lock_guard<std::mutex> hold(w->lock);
  w->deadline = Clock::now() + std::chrono::seconds(seconds);
  w->pending = true;
  w->changed.notify_all();
  if (w->live) return 0;
  w->live = start_detached([w] { runWorker(w); });
  if (!w->live) w->pending = false;
  return w->live ? 0 : -1;
}

void* close_led_tip(void* delay) {
  // The pointer is a number in disguise and is never dereferenced; only its low byte counts.
  const auto seconds = static_cast<unsigned>(reinterpret_cast<uintptr_t>(delay) & 0xFF);
  if (seconds > 0) sleepSeconds(seconds);
  send_ctrl_cmd("led,close");
  MMI_LOGI("close led tip sucess");
  return nullptr;
}

void* system_idle_fun(void*) {
  send_power_cmd("power,sleep");
  return nullptr;
}

void* system_reboot_fun(void*) {
  f_usleep(kRebootPauseUs);
  // Flush what the factory commands just wrote before the direct restart.
  sync();
  system_restart(RB_AUTOBOOT);
  return nullptr;
}

int switch_factory_command() {
  std::lock_guard<std::mutex> guard(cmd_data_lock);
  const carrier_writers write = carrier_switch_writers();
  if (!write.action(cmd_data)) return 0;
  if (!write.recovery()) return 0;
  return system("reboot recovery");
}

void* switch_factory_fun(void*) {
  switch_factory_command();
  return nullptr;
}

void recovery_reboot(void*) { system("reboot recovery"); }

void fastboot_reboot(void*) { system("reboot bootloader"); }

int qendiag_timer_def(int seconds, void (*fn)(void*)) {
  struct sigevent sev;
  memset(&sev, 0, sizeof(sev));
  sev.sigev_notify = SIGEV_THREAD;
  sev.sigev_notify_function = timerExpired;
  sev.sigev_value.sival_ptr = reinterpret_cast<void*>(fn);
  timer_t timer;
  // This clock also counts time spent in suspend and wakes the system on expiry; creating a timer
  // on it needs the wake-alarm capability.
  if (timer_create(CLOCK_BOOTTIME_ALARM, &sev, &timer) != 0) {
    MMI_LOGE("timer_creat fail at mrdiag_timer_def.\n");
    return -1;
  }
  struct itimerspec when;
  memset(&when, 0, sizeof(when));
  // The interval stays zero from the memset, which makes the timer fire once. Zero seconds would
  // leave it disarmed, so fn would not be called.
  when.it_value.tv_sec = seconds;
  if (timer_settime(timer, 0, &when, nullptr) != 0) {
    MMI_LOGE("timer_settime fail at mrdiag_timer_def.\n");
    // The timer's id lives only in this function, so an unarmed timer has to be deleted here.
    timer_delete(timer);
    return -1;
  }
  MMI_LOGI("timer_create successfully at mrdiag_timer_def.\n");
  return 0;
}
