#pragma once
// The two-level factory command table of diag command 251, one list per
// group and one line per row, in one of two forms:
//   FAC(sub-command, handler)  a handler of its own;
//   WORD(sub-command, handler, shape, reply size, words)  a handler that only
//     sends the words through one of the shapes of diag_fac_common.h
//     (fac_query_text, fac_query_status, fac_ctrl_status); the list defines it.
// The lists declare the handlers (diag_fac_handlers.h), define the WORD
// handlers (diag_fac_common.cpp) and fill the rows (qen_diag_fac.cpp).

// group 0: system and provisioning
#define FAC_GROUP_0(FAC, WORD) \
  FAC(0, qendiag_fac_check_rom_size) \
  FAC(1, qendiag_fac_check_ram_size) \
  FAC(2, qendiag_fac_get_cpu_max_freq_size) \
  WORD(3, qendiag_fac_reset_wipe_data, fac_ctrl_status, 48, "recovery_wipe_data") \
  FAC(4, qendiag_fac_write_fuse_flag) \
  FAC(5, qendiag_fac_read_phone_info) \
  FAC(6, qendiag_fac_wechat_secret_key) \
  FAC(7, qendiag_fac_check_fusing_flag) \
  FAC(8, qendiag_fac_cpu_flash_banding) \
  FAC(9, qendiag_fac_check_camera_flag) \
  FAC(10, qendiag_fac_and_cmpay_secret_key) \
  FAC(11, qendiag_fac_close_led_tip) \
  FAC(12, qendiag_fac_late_sleep) \
  FAC(13, qendiag_fac_oem_close_diag) \
  FAC(14, qendiag_fac_handle_drive_node) \
  FAC(15, qendiag_fac_write_ata_flag) \
  FAC(16, qendiag_fac_exit_velqari) \
  FAC(17, qendiag_fac_alipay_secret_key) \
  WORD(18, qendiag_fac_clear_mmi_flag, fac_ctrl_status, 20, "clearALL") \
  WORD(19, qendiag_fac_delete_finger_secret_file, fac_ctrl_status, 20, "clearFingerprintData") \
  FAC(20, qendiag_fac_exec_check_googlekey) \
  FAC(21, qendiag_fac_query_mmi_flag) \
  FAC(22, qendiag_fac_oem_write_singlesim_flag) \
  FAC(23, qendiag_fac_oem_read_singlesim_flag) \
  FAC(24, qendiag_fac_exec_write_googlekey) \
  FAC(25, qendiag_fac_exec_write_googlekey) \
  FAC(26, qendiag_fac_nfc_sim) \
  FAC(27, qendiag_fac_oem_write_cid) \
  FAC(28, qendiag_fac_oem_read_cid) \
  FAC(29, qendiag_fac_oem_write_mid) \
  FAC(30, qendiag_fac_oem_read_mid) \
  WORD(31, qen_fac_sync, fac_ctrl_status, 17, "SYNC") \
  FAC(32, qendiag_fac_pressure_test)

// group 2: OEM records
#define FAC_GROUP_2(FAC, WORD) \
  FAC(0, qendiag_fac_oem_set) \
  FAC(1, qendiag_fac_oem_get) \
  FAC(2, qendiag_fac_oem_color_set) \
  FAC(3, qendiag_fac_oem_color_get) \
  FAC(4, qendiag_fac_oem_sku_set) \
  FAC(5, qendiag_fac_oem_sku_get)

// group 3: power
#define FAC_GROUP_3(FAC, WORD) \
  FAC(0, qendiag_fac_sys_idle) \
  FAC(1, qendiag_fac_sys_poweroff) \
  FAC(2, qendiag_fac_sys_reboot) \
  FAC(3, qendiag_fac_sys_reboottoskarn)

// group 4: wifi, Bluetooth, EFS records and persistent flags
#define FAC_GROUP_4(FAC, WORD) \
  FAC(0, qendiag_fac_wifi_bt_set) \
  FAC(1, qendiag_fac_wifi_bt_get) \
  FAC(2, qendiag_fac_efs_serialJDM_read) \
  FAC(3, qendiag_fac_efs_serialJDM_write) \
  FAC(4, qendiag_fac_efs_omit_read) \
  FAC(5, qendiag_fac_efs_omit_write) \
  FAC(6, qendiag_fac_nv_hwversion_read) \
  FAC(7, qendiag_fac_nv_hwversion_write) \
  FAC(8, qendiag_persist_fac_flag_read) \
  FAC(9, qendiag_persist_fac_flag_write)

// group 6: battery
#define FAC_GROUP_6(FAC, WORD) \
  WORD(0, qendiag_fac_get_bat_current, fac_query_text, 28, "battery,current") \
  WORD(1, qendiag_fac_get_bat_voltage, fac_query_text, 28, "battery,voltage") \
  WORD(2, qendiag_fac_get_bat_capacity, fac_query_text, 24, "battery,capacity") \
  FAC(3, qendiag_fac_get_bat_info) \
  FAC(4, qendiag_fac_ctrl_bat_charge) \
  WORD(5, qendiag_fac_get_bat_impedance, fac_query_text, 28, "battery_impedance") \
  WORD(6, qendiag_fac_get_main_board_temp, fac_query_text, 28, "mainboard,temp")

// group 9: wifi
#define FAC_GROUP_9(FAC, WORD) \
  FAC(0, qendiag_fac_wifi_set_props) \
  FAC(1, qendiag_fac_check_wifi_bt_gps_status) \
  WORD(2, qendiag_fac_close_wifi, fac_ctrl_status, 20, "close_wifi") \
  FAC(3, qendiag_fac_get_wifi_propstatus) \
  FAC(4, qendiag_fac_set_wifi_bin) \
  FAC(5, qendiag_fac_set_wcn_enable)

// group 12: GPIO, SD card and SIM cards
#define FAC_GROUP_12(FAC, WORD) \
  FAC(0, qendiag_fac_get_gpio_stus) \
  FAC(1, qendiag_fac_sdcard_test) \
  FAC(2, qendiag_fac_simcard_detect) \
  WORD(3, qendiag_fac_simcard1_status, fac_query_status, 20, "simIsOk,0") \
  WORD(4, qendiag_fac_simcard2_status, fac_query_status, 20, "simIsOk,1")

// group 13: sensors
#define FAC_GROUP_13(FAC, WORD) \
  WORD(0, qendiag_fac_sensor_acc, fac_query_text, 36, "sensor,acc") \
  WORD(1, qendiag_fac_sensor_pro, fac_query_text, 36, "sensor,pro") \
  WORD(2, qendiag_fac_sensor_gyr, fac_query_text, 36, "sensor,gyro") \
  WORD(3, qendiag_fac_sensor_mag, fac_query_text, 36, "sensor,mag") \
  FAC(4, qendiag_fac_dev_info) \
  WORD(5, qendiag_fac_sensor_optical, fac_query_text, 36, "sensor,optical") \
  WORD(6, qendiag_fac_sensor_sar, fac_query_text, 36, "sensor,sar") \
  WORD(9, qendiag_fac_sensor_pressure, fac_query_text, 36, "sensor,pressure")

// group 14: hardware information
#define FAC_GROUP_14(FAC, WORD) \
  FAC(0, qendiag_fac_get_hwinfo) \
  WORD(2, qendiag_fac_check_hwinfo, fac_query_text, 1044, "hwinfo,check")

// group 15: audio
#define FAC_GROUP_15(FAC, WORD) \
  WORD(0, qendiag_fac_get_headset_info, fac_query_status, 20, "headset") \
  FAC(1, qendiag_fac_get_smartpa_data) \
  FAC(2, qendiag_fac_get_vibrator_info)

// group 18: camera
#define FAC_GROUP_18(FAC, WORD) \
  FAC(0, qendiag_fac_check_VR_status) \
  FAC(1, qendiag_fac_check_flashlight_cali_status) \
  FAC(2, qendiag_fac_check_camera_cali_status) \
  FAC(3, qendiag_fac_check_camera_iris_camera_status) \
  FAC(4, qendiag_fac_check_camera_infrared_led_status) \
  FAC(5, qendiag_fac_check_camera_Iris_register) \
  FAC(6, qendiag_fac_check_camera_Iris_recognition) \
  FAC(7, qendiag_fac_start_camera_cali_apk) \
  FAC(8, qendiag_fac_start_camera_verify_apk) \
  FAC(9, qendiag_fac_start_camera_raw_apk)

// group 19: camera verification
#define FAC_GROUP_19(FAC, WORD) \
  WORD(0, qendiag_fac_check_valtor_dual_verify_result, fac_query_status, 20, "valtor_dualverify")

// The groups that have rows; every other group up to 20 is empty.
#define FAC_GROUPS(GROUP) GROUP(0) GROUP(2) GROUP(3) GROUP(4) GROUP(6) GROUP(9) GROUP(12) GROUP(13) GROUP(14) GROUP(15) GROUP(18) GROUP(19)
