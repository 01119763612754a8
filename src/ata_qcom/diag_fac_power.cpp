// Factory groups 3 (sleep, power-off, restart, download mode) and 6 (battery
// and board readings, charge control), and the exported display and sleep
// node helpers.
#include "ata_qcom/diag_fac_power.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <string.h>
#include <sys/ioctl.h>

#include <iterator>
#include <string>

#include "ata_qcom/diag_bridge.h"
#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_handlers.h"
#include "ata_qcom/diag_request.h"
#include "ata_qcom/diag_workers.h"
#include "fd_util.h"
#include "utils/file_utils.h"

namespace {

constexpr unsigned kPowerReply = 20;
constexpr unsigned kBatteryInfoReply = 68;
constexpr unsigned kChargeReply = 20;

constexpr const char kFramebuffer[] = "/dev/graphics/fb0";
constexpr const char kBacklight[] = "/sys/class/leds/lcd-backlight/brightness";
constexpr const char kWakeUnlock[] = "/sys/power/wake_unlock";
constexpr const char kAutosleep[] = "/sys/power/autosleep";

// Group 3: the action is handed over and the reply says so, whatever the
// action makes of it.
template <typename Action>
void* powerReply(const char* func, void* req_pkt, uint16_t pkt_len, size_t need, Action&& action) {
  return qendiag_fac_reply(func, req_pkt, pkt_len, kPowerReply, need, kFacResult | kFacQuiet,
                           [&](uint8_t* rsp) {
                             action();
                             rsp[kFacResultOffset] = 0;
                           });
}

// The whole text into an existing node; false (logged) when it cannot be
// opened or written.
bool writeNode(const char* path, const char* text) {
  // There is no O_CREAT, so a missing node is reported as a failure and no ordinary file appears
  // in its place.
  unique_fd fd(open_cloexec(path, O_WRONLY | O_TRUNC));
  if (!fd.ok()) {
    DIAG_SERVER_LOG("%s open fail\n", path);
    return false;
  }
  return write_fully(fd.get(), text, strlen(text));
}

}  // namespace

// ---- group 3 -------------------------------------------------------------

void* qendiag_fac_sys_idle(void* req_pkt, uint16_t pkt_len) {
  return powerReply(__func__, req_pkt, pkt_len, 0,
                    [] { diag_schedule(diag_job::kIdle); });
}

void* qendiag_fac_sys_poweroff(void* req_pkt, uint16_t pkt_len) {
  const auto mode = diag_request::get<uint8_t>(req_pkt, pkt_len, kFacHeaderSize);
  return powerReply(__func__, req_pkt, pkt_len, kU8Payload, [mode] {
    if (mode == 1) {
      diag_schedule(diag_job::kReboot);
    } else if (mode == 0) {
      send_power_cmd("power,poweroff");
    }
  });
}

void* qendiag_fac_sys_reboot(void* req_pkt, uint16_t pkt_len) {
  return powerReply(__func__, req_pkt, pkt_len, 0, [] { send_power_cmd("power,reboot"); });
}

void* qendiag_fac_sys_reboottoskarn(void* req_pkt, uint16_t pkt_len) {
  return powerReply(__func__, req_pkt, pkt_len, 0, [] { send_power_cmd("power,skarn"); });
}

// ---- group 6 -------------------------------------------------------------

void* qendiag_fac_get_bat_info(void* req_pkt, uint16_t pkt_len) {
  static const char* const kItems[] = {"battery,id", "battery,temp"};  // by item
  const auto item = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kBatteryInfoReply, kU16Payload, kFacResult,
                           [item](uint8_t* rsp) {
                             if (item >= std::size(kItems)) return;
                             fac_put_answer(rsp, kBatteryInfoReply, send_query_cmd(kItems[item]));
                           });
}

void* qendiag_fac_ctrl_bat_charge(void* req_pkt, uint16_t pkt_len) {
  static const char* const kSwitch[] = {"startcharge", "stopcharge"};  // by switch value
  const auto value = diag_request::get<uint16_t>(req_pkt, pkt_len, kFacHeaderSize);
  return qendiag_fac_reply(__func__, req_pkt, pkt_len, kChargeReply, kU16Payload, kFacResult,
                           [value](uint8_t* rsp) {
                             if (value >= std::size(kSwitch)) return;
                             if (fac_answered(send_ctrl_cmd(kSwitch[value]))) {
                               rsp[kFacResultOffset] = 0;
                             }
                           });
}

// ---- exported node helpers -------------------------------------------------

bool setSysIdle() {
  // The display goes first and its failure does not stop the sequence, since mmi_fb_blank returns
  // nothing. From the backlight on, each step runs only if the one before it succeeded.
  mmi_fb_blank(true);
  // A count of zero is treated as a failure too, as the brightness was then not written.
  if (write_file(std::string(kBacklight), std::string("0\n")) <= 0) {
    DIAG_SERVER_LOG("write brightness error. ");
    return false;
  }
  // The order matters: the wake lock is released before autosleep is armed, because the kernel
  // does not suspend while a wake lock is held. If the release fails, "mem" is not written and
  // false is returned.
  return writeNode(kWakeUnlock, "mmi") && writeNode(kAutosleep, "mem");
}

void mmi_fb_blank(bool blank) {
  DIAG_SERVER_LOG("xxx::mmi_fb_blank\n");
  unique_fd fd(open_cloexec(kFramebuffer, O_RDWR));
  if (!fd.ok()) {
    DIAG_SERVER_LOG("xxx::mmi_fb_blank\n");
    return;
  }
  // FBIOBLANK takes the level as the argument itself, not a pointer to it.
  const unsigned long level = blank ? FB_BLANK_POWERDOWN : FB_BLANK_UNBLANK;
  // A call interrupted by a signal is repeated. A real failure is only logged, so callers cannot
  // tell whether the display changed.
  if (retry_eintr([&] { return ioctl(fd.get(), FBIOBLANK, level); }) < 0) {
    DIAG_SERVER_LOG("xxx::mmi_fb_blank::FB_BLANK_POWERDOWN is fail\n");
  }
}

int getBattValue(const char* path, char* buf, int size) {
  // The buffer needs at least the byte for the NUL. With a size of 1 nothing is read and the
  // result is an empty string.
  if (path == nullptr || buf == nullptr || size < 1) return -1;
  unique_fd fd(open_cloexec(path, O_RDONLY));
  // When the node cannot be opened, `buf` keeps its old contents; a failed read below empties it.
  // Callers should go by the return value.
  if (!fd.ok()) {
    DIAG_SERVER_LOG("%s open fail\n", path);
    return -1;
  }
  // One byte is held back for the NUL, so a longer node text is cut at size - 1 bytes.
  const ssize_t n = read_fully(fd.get(), buf, static_cast<size_t>(size - 1));
  if (n < 0) {
    buf[0] = '\0';
    return -1;
  }
  // Only a line feed is dropped: the last digit of a reading that has none
  // is kept.
  size_t end = static_cast<size_t>(n);
  // "87\n" is read as n = 3 and ends as "87", and "87" stays whole. The test for end > 0 keeps an
  // empty node from indexing before the buffer.
  if (end > 0 && buf[end - 1] == '\n') --end;
  buf[end] = '\0';
  return 0;
}
