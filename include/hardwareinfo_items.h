#pragma once
// The item numbers of the hardware-information device "/dev/hardwareinfo":
// the one table of them, for the board override of the configuration, the
// hardware-information getters and the device facade. The request handed to
// ioctl() is hwinfo_request(item), _IOWR('H', item, char[64]). Numbers not
// named here (0x25, 0x27, 0x2A to 0x2F, 0x36, 0x3E, ...) are never sent.

constexpr unsigned int HWINFO_REQUEST_BASE = 0xC0404800u;
constexpr unsigned int HWINFO_ANSWER_SIZE = 64;

enum class hwinfo_item : unsigned int {
  lcd = 0x01,
  tp = 0x02,
  sub_camera = 0x04,
  main_camera = 0x05,
  bt = 0x10,
  wifi = 0x11,
  gps = 0x12,
  fm = 0x13,
  battery_id = 0x15,
  main_camera_id = 0x16,
  sub_camera_id = 0x17,
  board_id = 0x18,
  fish_front_camera = 0x19,
  fish_back_camera = 0x1A,
  hall_sensor = 0x1B,
  pressure = 0x1C,
  nfc = 0x1D,
  sub_camera2 = 0x1E,
  main_camera2 = 0x1F,
  fish_front_camera_id = 0x20,
  fish_back_camera_id = 0x21,
  hardware_id = 0x22,
  sub_camera2_id = 0x23,
  main_camera2_id = 0x24,
  main_camera2_efuse_id = 0x26,
  sub_camera2_efuse_id = 0x28,
  main_camera_sensor_id = 0x29,
  main_camera2_sensor_id = 0x30,
  sub_camera_sensor_id = 0x31,
  sub_camera2_sensor_id = 0x32,
  sar = 0x33,
  wide_camera = 0x34,
  wide_camera_id = 0x35,
  wide_camera_sensor_id = 0x37,
  ir_camera = 0x38,
  ir_camera_id = 0x39,
  ir_camera_efuse_id = 0x3A,
  ir_camera_sensor_id = 0x3B,
  macro_camera = 0x3C,
  macro_camera_id = 0x3D,
  macro_camera_sensor_id = 0x3F,
  smartpa = 0x40,
  bms_gauge = 0x41,
  sar2 = 0x42,
  front_wide_camera = 0x43,
  front_wide_camera_id = 0x44,
  front_wide_camera_efuse_id = 0x45,
  front_wide_camera_sensor_id = 0x46,
  sub_tp = 0x50,
  charge_ic = 0x86,
  charge_ic_info2 = 0x89,
  charge_ic_info3 = 0x8A,
  charge_ic_info4 = 0x8B,
  sub_lcd = 0x91,
};

constexpr unsigned int hwinfo_request(hwinfo_item item) {
  return HWINFO_REQUEST_BASE + static_cast<unsigned int>(item);
}
