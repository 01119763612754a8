// The node and test helpers the diag server exports beside the device
// groups: a GPIO's value, the SIM test's output, its clean-up, and a sensor
// name from the sensors hardware module. Their lines go to the Android log.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <hardware/sensors.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ata_qcom/diag_fac_common.h"
#include "ata_qcom/diag_fac_device.h"
#include "fd_util.h"
#include "utils/file_utils.h"
#include "utils/string_utils.h"

namespace {

// Relative to the working directory, as the diag server has always used it.
constexpr const char kGpioExport[] = "sys/class/gpio/export";
constexpr int kGpioValueMax = 256;  // 255 characters and the NUL
constexpr const char kSimOutput[] = "/cache/FTM_AP/sim_output.txt";
constexpr unsigned kSimSettleUs = 3 * 1000 * 1000;
constexpr size_t kSimLineMax = 1024;
constexpr size_t kSensorWordMax = 64;

// Callers of simcard_start_test get a pointer to this array, so it must not be freed, and a later
// call changes what an earlier caller sees.
int sim_state[2];

// Null and empty strings fail, and so do signs, spaces and line ends: "12" passes, "12\n" does
// not.
bool isDecimal(const char* s) {
  if (s == nullptr || *s == '\0') return false;
  for (; *s != '\0'; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

}  // namespace

char* get_gpio_status(const char* gpio) {
  // The number becomes part of a path: only digits may.
  if (!isDecimal(gpio)) return nullptr;
  unique_fd fd(open_cloexec(kGpioExport, O_WRONLY));
  // The result is not checked: sysfs refuses to export a GPIO that is already exported, and its
  // value can still be read below.
  if (fd.ok()) write_fully(fd.get(), gpio, strlen(gpio));
  fd.reset();
  const std::string path = std::string("/sys/class/gpio/gpio") + gpio + "/value";
  // Zero-filled so that it is a valid string for the log and strdup even when nothing is read into
  // it.
  char value[kGpioValueMax] = {};
  read_file(path.c_str(), value, sizeof(value));
  DIAG_SERVER_LOG("get_gpio_status is ok,gpio%s value is %s\n", gpio, value);
  return strdup(value);
}

int* simcard_start_test() {
  DIAG_SERVER_LOG("%s,start\n", __func__);
  // Cleared before the wait, so a missing output file answers 0, 0 and not the result of an
  // earlier call.
  sim_state[0] = sim_state[1] = 0;
  f_usleep(kSimSettleUs);
  DIAG_SERVER_LOG("parse_sim_state begin\n");
  FILE* f = fopen(kSimOutput, "re");
  if (f == nullptr) {
    DIAG_SERVER_LOG("open fail");
  } else {
    char line[kSimLineMax];
    int slot = -1;
    bool afterHeader = false;
    // A "CARD" line selects the slot and the next line not starting with "#" decides it. With
    // index 1 followed by a line holding "card state Present", sim_state[1] becomes 1.
    while (fgets(line, sizeof(line), f) != nullptr) {
      if (line[0] == '#') continue;
      if (afterHeader) {
        afterHeader = false;
        DIAG_SERVER_LOG("found one card : %s\n", line);
        if (strstr(line, "card state Present") != nullptr && (slot == 0 || slot == 1)) {
          sim_state[slot] = 1;
        }
        continue;
      }
      if (strncmp(line, "CARD", 4) == 0) {
        DIAG_SERVER_LOG("FFBM SIM: card found : %s\n", line);
        int index = -1;
        // An unreadable index gives -1; the following line is still consumed as the card's state
        // but changes no slot.
        slot = get_device_index(line, "CARD", &index) == 0 ? index : -1;
        afterHeader = true;
      }
    }
    fclose(f);
  }
  DIAG_SERVER_LOG("parse_sim_state end \n");
  DIAG_SERVER_LOG("%s,finished\n", __func__);
  return sim_state;
}

int delete_sim_test_files(const char* dir) {
  DIR* d = dir != nullptr ? opendir(dir) : nullptr;
  if (d == nullptr) return 0;
  while (dirent* entry = readdir(d)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    const std::string path = std::string(dir) + entry->d_name;
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link is not a regular file and stays.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        path.find("sim_") != std::string::npos) {
      unlink(path.c_str());
    }
  }
  closedir(d);
  return 0;
}

void get_sensor_info(char* out, int type) {
  DIAG_SERVER_LOG("%s\n", "get_sensor_info");
  const hw_module_t* module = nullptr;
  const int err = hw_get_module(SENSORS_HARDWARE_MODULE_ID, &module);
  if (err != 0) {
    DIAG_SERVER_LOG("%s\n", strerror(-err));
    return;
  }
  sensors_poll_device_t* device = nullptr;
  const int opened = sensors_open(module, &device);
  if (opened != 0) {
    DIAG_SERVER_LOG("FFBM SENSOR: sensors_open() failed (%s)\n", strerror(-opened));
    return;
  }
  const sensor_t* list = nullptr;
  auto* sensors = reinterpret_cast<sensors_module_t*>(const_cast<hw_module_t*>(module));
  const int count = sensors->get_sensors_list(sensors, &list);
  // The loop does not stop at a match, so the last listed sensor of `type` wins. Without a match
  // `out` is left as it was.
  for (int i = 0; i < count; ++i) {
    const char* name = list[i].name != nullptr ? list[i].name : "";
    if (strstr(name, "Wakeup Secondary") != nullptr) continue;
    DIAG_SERVER_LOG("sensor name:%s", name);
    if (list[i].type != type || out == nullptr) continue;
    // The whole first word of the name, not only its first characters.
    const size_t word = strcspn(name, " ");
    // At most 63 characters are copied, leaving room for the NUL in 64 bytes; "abc Accelerometer"
    // gives n = 3 and "abc".
    const size_t n = word < kSensorWordMax - 1 ? word : kSensorWordMax - 1;
    memcpy(out, name, n);
    out[n] = '\0';
  }
  sensors_close(device);
}
