#pragma once
// Handlers of the two-level factory commands, one per row of the level-2
// tables in qen_diag_fac.cpp (group/sub-command in the comments). Each
// follows the reply pattern of qen_diag_fac.h. A handler that is not built
// yet answers error reply 20 from its placeholder in
// diag_fac_placeholders.cpp (weak: the real definition takes its place, and
// the placeholder line is then deleted).
#include <stdint.h>

#define DIAG_FAC_HANDLER(name) void* name(void* req_pkt, uint16_t pkt_len)

// group 0: system and provisioning
DIAG_FAC_HANDLER(qendiag_fac_check_rom_size);            // 0/0
DIAG_FAC_HANDLER(qendiag_fac_check_ram_size);            // 0/1
DIAG_FAC_HANDLER(qendiag_fac_get_cpu_max_freq_size);     // 0/2
DIAG_FAC_HANDLER(qendiag_fac_reset_wipe_data);           // 0/3
DIAG_FAC_HANDLER(qendiag_fac_write_fuse_flag);           // 0/4
DIAG_FAC_HANDLER(qendiag_fac_read_phone_info);           // 0/5
DIAG_FAC_HANDLER(qendiag_fac_wechat_secret_key);         // 0/6
DIAG_FAC_HANDLER(qendiag_fac_check_fusing_flag);         // 0/7
DIAG_FAC_HANDLER(qendiag_fac_cpu_flash_banding);         // 0/8
DIAG_FAC_HANDLER(qendiag_fac_check_camera_flag);         // 0/9
DIAG_FAC_HANDLER(qendiag_fac_and_cmpay_secret_key);      // 0/10
DIAG_FAC_HANDLER(qendiag_fac_close_led_tip);             // 0/11
DIAG_FAC_HANDLER(qendiag_fac_late_sleep);                // 0/12
DIAG_FAC_HANDLER(qendiag_fac_oem_close_diag);            // 0/13
DIAG_FAC_HANDLER(qendiag_fac_handle_drive_node);         // 0/14
DIAG_FAC_HANDLER(qendiag_fac_write_ata_flag);            // 0/15
DIAG_FAC_HANDLER(qendiag_fac_exit_velqari);              // 0/16
DIAG_FAC_HANDLER(qendiag_fac_alipay_secret_key);         // 0/17
DIAG_FAC_HANDLER(qendiag_fac_clear_mmi_flag);            // 0/18
DIAG_FAC_HANDLER(qendiag_fac_delete_finger_secret_file); // 0/19
DIAG_FAC_HANDLER(qendiag_fac_exec_check_googlekey);      // 0/20
DIAG_FAC_HANDLER(qendiag_fac_query_mmi_flag);            // 0/21
DIAG_FAC_HANDLER(qendiag_fac_oem_write_singlesim_flag);  // 0/22
DIAG_FAC_HANDLER(qendiag_fac_oem_read_singlesim_flag);   // 0/23
DIAG_FAC_HANDLER(qendiag_fac_exec_write_googlekey);      // 0/24 and 0/25
DIAG_FAC_HANDLER(qendiag_fac_nfc_sim);                   // 0/26
DIAG_FAC_HANDLER(qendiag_fac_oem_write_cid);             // 0/27
DIAG_FAC_HANDLER(qendiag_fac_oem_read_cid);              // 0/28
DIAG_FAC_HANDLER(qendiag_fac_oem_write_mid);             // 0/29
DIAG_FAC_HANDLER(qendiag_fac_oem_read_mid);              // 0/30
DIAG_FAC_HANDLER(qen_fac_sync);                          // 0/31
DIAG_FAC_HANDLER(qendiag_fac_pressure_test);             // 0/32

// group 2: OEM records
DIAG_FAC_HANDLER(qendiag_fac_oem_set);        // 2/0
DIAG_FAC_HANDLER(qendiag_fac_oem_get);        // 2/1
DIAG_FAC_HANDLER(qendiag_fac_oem_color_set);  // 2/2
DIAG_FAC_HANDLER(qendiag_fac_oem_color_get);  // 2/3
DIAG_FAC_HANDLER(qendiag_fac_oem_sku_set);    // 2/4
DIAG_FAC_HANDLER(qendiag_fac_oem_sku_get);    // 2/5

// group 3: power
DIAG_FAC_HANDLER(qendiag_fac_sys_idle);           // 3/0
DIAG_FAC_HANDLER(qendiag_fac_sys_poweroff);       // 3/1
DIAG_FAC_HANDLER(qendiag_fac_sys_reboot);         // 3/2
DIAG_FAC_HANDLER(qendiag_fac_sys_reboottoskarn);  // 3/3

// group 4: wifi, Bluetooth, EFS records and persistent flags
DIAG_FAC_HANDLER(qendiag_fac_wifi_bt_set);          // 4/0
DIAG_FAC_HANDLER(qendiag_fac_wifi_bt_get);          // 4/1
DIAG_FAC_HANDLER(qendiag_fac_efs_serialJDM_read);   // 4/2
DIAG_FAC_HANDLER(qendiag_fac_efs_serialJDM_write);  // 4/3
DIAG_FAC_HANDLER(qendiag_fac_efs_omit_read);        // 4/4
DIAG_FAC_HANDLER(qendiag_fac_efs_omit_write);       // 4/5
DIAG_FAC_HANDLER(qendiag_fac_nv_hwversion_read);    // 4/6
DIAG_FAC_HANDLER(qendiag_fac_nv_hwversion_write);   // 4/7
DIAG_FAC_HANDLER(qendiag_persist_fac_flag_read);    // 4/8
DIAG_FAC_HANDLER(qendiag_persist_fac_flag_write);   // 4/9

// group 6: battery
DIAG_FAC_HANDLER(qendiag_fac_get_bat_current);      // 6/0
DIAG_FAC_HANDLER(qendiag_fac_get_bat_voltage);      // 6/1
DIAG_FAC_HANDLER(qendiag_fac_get_bat_capacity);     // 6/2
DIAG_FAC_HANDLER(qendiag_fac_get_bat_info);         // 6/3
DIAG_FAC_HANDLER(qendiag_fac_ctrl_bat_charge);      // 6/4
DIAG_FAC_HANDLER(qendiag_fac_get_bat_impedance);    // 6/5
DIAG_FAC_HANDLER(qendiag_fac_get_main_board_temp);  // 6/6

// group 9: wifi
DIAG_FAC_HANDLER(qendiag_fac_wifi_set_props);            // 9/0
DIAG_FAC_HANDLER(qendiag_fac_check_wifi_bt_gps_status);  // 9/1
DIAG_FAC_HANDLER(qendiag_fac_close_wifi);                // 9/2
DIAG_FAC_HANDLER(qendiag_fac_get_wifi_propstatus);       // 9/3
DIAG_FAC_HANDLER(qendiag_fac_set_wifi_bin);              // 9/4
DIAG_FAC_HANDLER(qendiag_fac_set_wcn_enable);            // 9/5

// group 12: GPIO, SD card and SIM cards
DIAG_FAC_HANDLER(qendiag_fac_get_gpio_stus);     // 12/0
DIAG_FAC_HANDLER(qendiag_fac_sdcard_test);       // 12/1
DIAG_FAC_HANDLER(qendiag_fac_simcard_detect);    // 12/2
DIAG_FAC_HANDLER(qendiag_fac_simcard1_status);   // 12/3
DIAG_FAC_HANDLER(qendiag_fac_simcard2_status);   // 12/4

// group 13: sensors
DIAG_FAC_HANDLER(qendiag_fac_sensor_acc);       // 13/0
DIAG_FAC_HANDLER(qendiag_fac_sensor_pro);       // 13/1
DIAG_FAC_HANDLER(qendiag_fac_sensor_gyr);       // 13/2
DIAG_FAC_HANDLER(qendiag_fac_sensor_mag);       // 13/3
DIAG_FAC_HANDLER(qendiag_fac_dev_info);         // 13/4
DIAG_FAC_HANDLER(qendiag_fac_sensor_optical);   // 13/5
DIAG_FAC_HANDLER(qendiag_fac_sensor_sar);       // 13/6
DIAG_FAC_HANDLER(qendiag_fac_sensor_pressure);  // 13/9

// group 14: hardware information
DIAG_FAC_HANDLER(qendiag_fac_get_hwinfo);    // 14/0
DIAG_FAC_HANDLER(qendiag_fac_check_hwinfo);  // 14/2

// group 15: audio
DIAG_FAC_HANDLER(qendiag_fac_get_headset_info);   // 15/0
DIAG_FAC_HANDLER(qendiag_fac_get_smartpa_data);   // 15/1
DIAG_FAC_HANDLER(qendiag_fac_get_vibrator_info);  // 15/2

// group 18: camera
DIAG_FAC_HANDLER(qendiag_fac_check_VR_status);                     // 18/0
DIAG_FAC_HANDLER(qendiag_fac_check_flashlight_cali_status);        // 18/1
DIAG_FAC_HANDLER(qendiag_fac_check_camera_cali_status);            // 18/2
DIAG_FAC_HANDLER(qendiag_fac_check_camera_iris_camera_status);     // 18/3
DIAG_FAC_HANDLER(qendiag_fac_check_camera_infrared_led_status);    // 18/4
DIAG_FAC_HANDLER(qendiag_fac_check_camera_Iris_register);          // 18/5
DIAG_FAC_HANDLER(qendiag_fac_check_camera_Iris_recognition);       // 18/6
DIAG_FAC_HANDLER(qendiag_fac_start_camera_cali_apk);               // 18/7
DIAG_FAC_HANDLER(qendiag_fac_start_camera_verify_apk);             // 18/8
DIAG_FAC_HANDLER(qendiag_fac_start_camera_raw_apk);                // 18/9

// group 19: camera verification
DIAG_FAC_HANDLER(qendiag_fac_check_valtor_dual_verify_result);  // 19/0

#undef DIAG_FAC_HANDLER
