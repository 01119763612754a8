#pragma once
// The two-level factory command table of diag command 251, one list per
// group: FAC(sub-command, handler, state). The lists declare the handlers
// (diag_fac_handlers.h) and fill the rows (qen_diag_fac.cpp). A row whose
// state is NOT_BUILT points at qendiag_fac_not_built, which answers error
// reply 20; BUILT rows point at their own handler.

// group 0: system and provisioning
#define FAC_GROUP_0(FAC) \
  FAC(0, qendiag_fac_check_rom_size, BUILT) \
  FAC(1, qendiag_fac_check_ram_size, BUILT) \
  FAC(2, qendiag_fac_get_cpu_max_freq_size, BUILT) \
  FAC(3, qendiag_fac_reset_wipe_data, BUILT) \
  FAC(4, qendiag_fac_write_fuse_flag, BUILT) \
  FAC(5, qendiag_fac_read_phone_info, BUILT) \
  FAC(6, qendiag_fac_wechat_secret_key, BUILT) \
  FAC(7, qendiag_fac_check_fusing_flag, BUILT) \
  FAC(8, qendiag_fac_cpu_flash_banding, BUILT) \
  FAC(9, qendiag_fac_check_camera_flag, BUILT) \
  FAC(10, qendiag_fac_and_cmpay_secret_key, BUILT) \
  FAC(11, qendiag_fac_close_led_tip, BUILT) \
  FAC(12, qendiag_fac_late_sleep, BUILT) \
  FAC(13, qendiag_fac_oem_close_diag, BUILT) \
  FAC(14, qendiag_fac_handle_drive_node, BUILT) \
  FAC(15, qendiag_fac_write_ata_flag, BUILT) \
  FAC(16, qendiag_fac_exit_velqari, BUILT) \
  FAC(17, qendiag_fac_alipay_secret_key, BUILT) \
  FAC(18, qendiag_fac_clear_mmi_flag, BUILT) \
  FAC(19, qendiag_fac_delete_finger_secret_file, BUILT) \
  FAC(20, qendiag_fac_exec_check_googlekey, BUILT) \
  FAC(21, qendiag_fac_query_mmi_flag, BUILT) \
  FAC(22, qendiag_fac_oem_write_singlesim_flag, BUILT) \
  FAC(23, qendiag_fac_oem_read_singlesim_flag, BUILT) \
  FAC(24, qendiag_fac_exec_write_googlekey, BUILT) \
  FAC(25, qendiag_fac_exec_write_googlekey, BUILT) \
  FAC(26, qendiag_fac_nfc_sim, BUILT) \
  FAC(27, qendiag_fac_oem_write_cid, BUILT) \
  FAC(28, qendiag_fac_oem_read_cid, BUILT) \
  FAC(29, qendiag_fac_oem_write_mid, BUILT) \
  FAC(30, qendiag_fac_oem_read_mid, BUILT) \
  FAC(31, qen_fac_sync, BUILT) \
  FAC(32, qendiag_fac_pressure_test, BUILT)

// group 2: OEM records
#define FAC_GROUP_2(FAC) \
  FAC(0, qendiag_fac_oem_set, BUILT) \
  FAC(1, qendiag_fac_oem_get, BUILT) \
  FAC(2, qendiag_fac_oem_color_set, BUILT) \
  FAC(3, qendiag_fac_oem_color_get, BUILT) \
  FAC(4, qendiag_fac_oem_sku_set, BUILT) \
  FAC(5, qendiag_fac_oem_sku_get, BUILT)

// group 3: power
#define FAC_GROUP_3(FAC) \
  FAC(0, qendiag_fac_sys_idle, BUILT) \
  FAC(1, qendiag_fac_sys_poweroff, BUILT) \
  FAC(2, qendiag_fac_sys_reboot, BUILT) \
  FAC(3, qendiag_fac_sys_reboottoskarn, BUILT)

// group 4: wifi, Bluetooth, EFS records and persistent flags
#define FAC_GROUP_4(FAC) \
  FAC(0, qendiag_fac_wifi_bt_set, BUILT) \
  FAC(1, qendiag_fac_wifi_bt_get, BUILT) \
  FAC(2, qendiag_fac_efs_serialJDM_read, BUILT) \
  FAC(3, qendiag_fac_efs_serialJDM_write, BUILT) \
  FAC(4, qendiag_fac_efs_omit_read, BUILT) \
  FAC(5, qendiag_fac_efs_omit_write, BUILT) \
  FAC(6, qendiag_fac_nv_hwversion_read, BUILT) \
  FAC(7, qendiag_fac_nv_hwversion_write, BUILT) \
  FAC(8, qendiag_persist_fac_flag_read, NOT_BUILT) \
  FAC(9, qendiag_persist_fac_flag_write, NOT_BUILT)

// group 6: battery
#define FAC_GROUP_6(FAC) \
  FAC(0, qendiag_fac_get_bat_current, BUILT) \
  FAC(1, qendiag_fac_get_bat_voltage, BUILT) \
  FAC(2, qendiag_fac_get_bat_capacity, BUILT) \
  FAC(3, qendiag_fac_get_bat_info, BUILT) \
  FAC(4, qendiag_fac_ctrl_bat_charge, BUILT) \
  FAC(5, qendiag_fac_get_bat_impedance, BUILT) \
  FAC(6, qendiag_fac_get_main_board_temp, BUILT)

// group 9: wifi
#define FAC_GROUP_9(FAC) \
  FAC(0, qendiag_fac_wifi_set_props, BUILT) \
  FAC(1, qendiag_fac_check_wifi_bt_gps_status, BUILT) \
  FAC(2, qendiag_fac_close_wifi, BUILT) \
  FAC(3, qendiag_fac_get_wifi_propstatus, BUILT) \
  FAC(4, qendiag_fac_set_wifi_bin, BUILT) \
  FAC(5, qendiag_fac_set_wcn_enable, BUILT)

// group 12: GPIO, SD card and SIM cards
#define FAC_GROUP_12(FAC) \
  FAC(0, qendiag_fac_get_gpio_stus, BUILT) \
  FAC(1, qendiag_fac_sdcard_test, BUILT) \
  FAC(2, qendiag_fac_simcard_detect, BUILT) \
  FAC(3, qendiag_fac_simcard1_status, BUILT) \
  FAC(4, qendiag_fac_simcard2_status, BUILT)

// group 13: sensors
#define FAC_GROUP_13(FAC) \
  FAC(0, qendiag_fac_sensor_acc, BUILT) \
  FAC(1, qendiag_fac_sensor_pro, BUILT) \
  FAC(2, qendiag_fac_sensor_gyr, BUILT) \
  FAC(3, qendiag_fac_sensor_mag, BUILT) \
  FAC(4, qendiag_fac_dev_info, BUILT) \
  FAC(5, qendiag_fac_sensor_optical, BUILT) \
  FAC(6, qendiag_fac_sensor_sar, BUILT) \
  FAC(9, qendiag_fac_sensor_pressure, BUILT)

// group 14: hardware information
#define FAC_GROUP_14(FAC) \
  FAC(0, qendiag_fac_get_hwinfo, BUILT) \
  FAC(2, qendiag_fac_check_hwinfo, BUILT)

// group 15: audio
#define FAC_GROUP_15(FAC) \
  FAC(0, qendiag_fac_get_headset_info, BUILT) \
  FAC(1, qendiag_fac_get_smartpa_data, BUILT) \
  FAC(2, qendiag_fac_get_vibrator_info, BUILT)

// group 18: camera
#define FAC_GROUP_18(FAC) \
  FAC(0, qendiag_fac_check_VR_status, BUILT) \
  FAC(1, qendiag_fac_check_flashlight_cali_status, BUILT) \
  FAC(2, qendiag_fac_check_camera_cali_status, BUILT) \
  FAC(3, qendiag_fac_check_camera_iris_camera_status, BUILT) \
  FAC(4, qendiag_fac_check_camera_infrared_led_status, BUILT) \
  FAC(5, qendiag_fac_check_camera_Iris_register, BUILT) \
  FAC(6, qendiag_fac_check_camera_Iris_recognition, BUILT) \
  FAC(7, qendiag_fac_start_camera_cali_apk, BUILT) \
  FAC(8, qendiag_fac_start_camera_verify_apk, BUILT) \
  FAC(9, qendiag_fac_start_camera_raw_apk, BUILT)

// group 19: camera verification
#define FAC_GROUP_19(FAC) \
  FAC(0, qendiag_fac_check_valtor_dual_verify_result, BUILT)

// The groups that have rows; every other group up to 20 is empty.
#define FAC_GROUPS(GROUP) GROUP(0) GROUP(2) GROUP(3) GROUP(4) GROUP(6) GROUP(9) GROUP(12) GROUP(13) GROUP(14) GROUP(15) GROUP(18) GROUP(19)
