#pragma once
// The factory-interface service: device operations served by the host that
// owns the hardware. Every method keeps its place in the service's method
// list; positions the factory library never calls are kept as reserved
// entries so the later ones keep their transaction codes.
#include <stdint.h>

#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <interfaces/factoryInterface/1.0/types.h>

namespace interfaces {
namespace factoryInterface {
namespace V1_0 {

using ::android::hardware::hidl_array;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

// clang-format off
#define IFACTORYINTERFACE_METHODS(M) \
  M(0, Return<void>, getBatteryId, (text_cb _hidl_cb), (_hidl_cb))                                   \
  M(1, Return<void>, getChargeIC, (text_cb _hidl_cb), (_hidl_cb))                                    \
  M(2, Return<void>, getChargeIC_Info, (int32_t value, text_cb _hidl_cb), (value, _hidl_cb))         \
  M(3, Return<int32_t>, getChargerCurrent, (), ())                                                   \
  M(4, Return<int32_t>, getChargerVoltage, (), ())                                                   \
  M(5, Return<int32_t>, get_battery_temp, (), ())                                                    \
  M(6, Return<int32_t>, get_battery_capacity, (), ())                                                \
  M(7, Return<int32_t>, get_battery_voltage, (), ())                                                 \
  M(8, Return<void>, get_battery_status, (text_cb _hidl_cb), (_hidl_cb))                             \
  M(9, Return<void>, get_battery_health, (text_cb _hidl_cb), (_hidl_cb))                             \
  M(10, Return<int32_t>, get_battery_impedance, (), ())                                              \
  M(11, Return<void>, reserved11, (), ())                                                            \
  M(12, Return<int32_t>, get_wireless_current_now, (), ())                                           \
  M(13, Return<int32_t>, get_wireless_voltage_now, (), ())                                           \
  M(14, Return<void>, get_wireless_real_type, (text_cb _hidl_cb), (_hidl_cb))                        \
  M(15, Return<int32_t>, get_battery_afc_flag, (), ())                                               \
  M(16, Return<int32_t>, get_battery_charge_full, (), ())                                            \
  M(17, Return<int32_t>, get_usb_voltage_now, (), ())                                                \
  M(18, Return<int32_t>, get_battery_cycle_count, (), ())                                            \
  M(19, Return<void>, get_SN, (textOk_cb _hidl_cb), (_hidl_cb))                                      \
  M(20, Return<bool>, set_SN, (const hidl_string& value), (value))                                   \
  M(21, Return<void>, get_PhoneSN, (textOk_cb _hidl_cb), (_hidl_cb))                                 \
  M(22, Return<bool>, set_PhoneSN, (const hidl_string& value), (value))                              \
  M(23, Return<void>, get_CustomerSN, (textOk_cb _hidl_cb), (_hidl_cb))                              \
  M(24, Return<bool>, set_CustomerSN, (const hidl_string& value), (value))                           \
  M(25, Return<void>, get_OemPhoneSn, (textOk_cb _hidl_cb), (_hidl_cb))                              \
  M(26, Return<bool>, set_OemPhoneSn, (const hidl_string& value), (value))                           \
  M(27, Return<void>, get_OemCountryCode, (textOk_cb _hidl_cb), (_hidl_cb))                          \
  M(28, Return<bool>, set_OemCountryCode, (const hidl_string& value), (value))                       \
  M(29, Return<void>, get_cid_string, (textOk_cb _hidl_cb), (_hidl_cb))                              \
  M(30, Return<bool>, set_cid_string, (const hidl_string& value), (value))                           \
  M(31, Return<void>, get_mid_string, (textOk_cb _hidl_cb), (_hidl_cb))                              \
  M(32, Return<bool>, set_mid_string, (const hidl_string& value), (value))                           \
  M(33, Return<void>, get_oem_color, (textOk_cb _hidl_cb), (_hidl_cb))                               \
  M(34, Return<bool>, set_oem_color, (const hidl_string& value), (value))                            \
  M(35, Return<void>, get_oem_sku_99h, (textOk_cb _hidl_cb), (_hidl_cb))                             \
  M(36, Return<bool>, set_oem_sku_99h, (const hidl_string& value), (value))                          \
  M(37, Return<void>, get_oem_sku_80h, (textOk_cb _hidl_cb), (_hidl_cb))                             \
  M(38, Return<bool>, set_oem_sku_80h, (const hidl_string& value), (value))                          \
  M(39, Return<void>, get_oem_sku_51h, (textOk_cb _hidl_cb), (_hidl_cb))                             \
  M(40, Return<bool>, set_oem_sku_51h, (const hidl_string& value), (value))                          \
  M(41, Return<void>, get_ram_num_string, (textOk_cb _hidl_cb), (_hidl_cb))                          \
  M(42, Return<bool>, set_ram_num_string, (const hidl_string& value), (value))                       \
  M(43, Return<void>, reserved43, (), ())                                                            \
  M(44, Return<void>, reserved44, (), ())                                                            \
  M(45, Return<void>, get_BoardID, (text_cb _hidl_cb), (_hidl_cb))                                   \
  M(46, Return<void>, get_SecDat, (text_cb _hidl_cb), (_hidl_cb))                                    \
  M(47, Return<void>, get_CpuFeatureId, (text_cb _hidl_cb), (_hidl_cb))                              \
  M(48, Return<void>, reserved48, (), ())                                                            \
  M(49, Return<void>, reserved49, (), ())                                                            \
  M(50, Return<void>, reserved50, (), ())                                                            \
  M(51, Return<void>, reserved51, (), ())                                                            \
  M(52, Return<void>, reserved52, (), ())                                                            \
  M(53, Return<void>, get_hall_sensor_model, (text_cb _hidl_cb), (_hidl_cb))                         \
  M(54, Return<void>, get_nfc_sensor_model, (text_cb _hidl_cb), (_hidl_cb))                          \
  M(55, Return<void>, get_pressure_sensor_model, (text_cb _hidl_cb), (_hidl_cb))                     \
  M(56, Return<void>, get_cpuid, (text_cb _hidl_cb), (_hidl_cb))                                     \
  M(57, Return<void>, get_emmcid, (text_cb _hidl_cb), (_hidl_cb))                                    \
  M(58, Return<void>, get_chipid, (text_cb _hidl_cb), (_hidl_cb))                                    \
  M(59, Return<void>, get_LcdInfo, (text_cb _hidl_cb), (_hidl_cb))                                   \
  M(60, Return<void>, get_TPInfo, (text_cb _hidl_cb), (_hidl_cb))                                    \
  M(61, Return<void>, get_subLcdInfo, (text_cb _hidl_cb), (_hidl_cb))                                \
  M(62, Return<void>, get_subTPInfo, (text_cb _hidl_cb), (_hidl_cb))                                 \
  M(63, Return<void>, getTP_LockDown, (text_cb _hidl_cb), (_hidl_cb))                                \
  M(64, Return<void>, get_SarInfo, (text_cb _hidl_cb), (_hidl_cb))                                   \
  M(65, Return<void>, reserved65, (), ())                                                            \
  M(66, Return<void>, get_MainCameraInfo, (cameraInfo_cb _hidl_cb), (_hidl_cb))                      \
  M(67, Return<void>, get_SubCameraInfo, (cameraInfo_cb _hidl_cb), (_hidl_cb))                       \
  M(68, Return<void>, get_MainCameraInfo2, (cameraInfo_cb _hidl_cb), (_hidl_cb))                     \
  M(69, Return<void>, get_SubCameraInfo2, (cameraInfo_cb _hidl_cb), (_hidl_cb))                      \
  M(70, Return<void>, get_WideAngleCameraInfo, (cameraInfo_cb _hidl_cb), (_hidl_cb))                 \
  M(71, Return<void>, get_IRCameraInfo, (cameraInfo_cb _hidl_cb), (_hidl_cb))                        \
  M(72, Return<void>, get_MacroCameraInfo, (cameraInfo_cb _hidl_cb), (_hidl_cb))                     \
  M(73, Return<void>, get_FontWideCameraInfo, (cameraInfo_cb _hidl_cb), (_hidl_cb))                  \
  M(74, Return<void>, reserved74, (), ())                                                            \
  M(75, Return<void>, reserved75, (), ())                                                            \
  M(76, Return<void>, get_FMInfo, (text_cb _hidl_cb), (_hidl_cb))                                    \
  M(77, Return<void>, reserved77, (), ())                                                            \
  M(78, Return<void>, reserved78, (), ())                                                            \
  M(79, Return<void>, reserved79, (), ())                                                            \
  M(80, Return<void>, get_hardwareId, (text_cb _hidl_cb), (_hidl_cb))                                \
  M(81, Return<int32_t>, getSize, (const hidl_string& path), (path))                                 \
  M(82, Return<int32_t>, getRomSize, (), ())                                                         \
  M(83, Return<void>, reserved83, (), ())                                                            \
  M(84, Return<void>, reserved84, (), ())                                                            \
  M(85, Return<void>, reserved85, (), ())                                                            \
  M(86, Return<void>, reserved86, (), ())                                                            \
  M(87, Return<void>, reserved87, (), ())                                                            \
  M(88, Return<void>, get_Flash_fw, (text_cb _hidl_cb), (_hidl_cb))                                  \
  M(89, Return<void>, get_FlashInfo, (text_cb _hidl_cb), (_hidl_cb))                                 \
  M(90, Return<void>, get_ufsId, (text_cb _hidl_cb), (_hidl_cb))                                     \
  M(91, Return<void>, reserved91, (), ())                                                            \
  M(92, Return<void>, getSensorName, (int32_t sensorType, text_cb _hidl_cb), (sensorType, _hidl_cb)) \
  M(93, Return<void>, reserved93, (), ())                                                            \
  M(94, Return<void>, reserved94, (), ())                                                            \
  M(95, Return<void>, reserved95, (), ())                                                            \
  M(96, Return<void>, reserved96, (), ())                                                            \
  M(97, Return<void>, reserved97, (), ())                                                            \
  M(98, Return<bool>, ctrl_led, (int32_t led, int32_t value), (led, value))                          \
  M(99, Return<bool>, open_node_led, (bool on, int32_t led), (on, led))                              \
  M(100, Return<void>, reserved100, (), ())                                                          \
  M(101, Return<bool>, lcd_led, (int32_t value), (value))                                            \
  M(102, Return<int32_t>, get_backlight, (), ())                                                     \
  M(103, Return<bool>, set_hbm, (int32_t value), (value))                                            \
  M(104, Return<bool>, set_doze, (int32_t value), (value))                                           \
  M(105, Return<void>, reserved105, (), ())                                                          \
  M(106, Return<void>, reserved106, (), ())                                                          \
  M(107, Return<bool>, opt_back_flashLight, (bool on, bool cold), (on, cold))                        \
  M(108, Return<bool>, opt_backlight, (int32_t type, int32_t value), (type, value))                  \
  M(109, Return<void>, reserved109, (), ())                                                          \
  M(110, Return<void>, reserved110, (), ())                                                          \
  M(111, Return<void>, reserved111, (), ())                                                          \
  M(112, Return<void>, reserved112, (), ())                                                          \
  M(113, Return<void>, reserved113, (), ())                                                          \
  M(114, Return<void>, reserved114, (), ())                                                          \
  M(115, Return<void>, reserved115, (), ())                                                          \
  M(116, Return<void>, getCpuFreq, (text_cb _hidl_cb), (_hidl_cb))                                   \
  M(117, Return<void>, get_cpuname, (text_cb _hidl_cb), (_hidl_cb))                                  \
  M(118, Return<void>, get_pdaf_state, (text_cb _hidl_cb), (_hidl_cb))                               \
  M(119, Return<void>, get_vibrator, (text_cb _hidl_cb), (_hidl_cb))                                 \
  M(120, Return<int32_t>, getRamSize, (), ())                                                        \
  M(121, Return<void>, getMemType, (text_cb _hidl_cb), (_hidl_cb))                                   \
  M(122, Return<bool>, start_charge, (), ())                                                         \
  M(123, Return<bool>, stop_charge, (), ())                                                          \
  M(124, Return<bool>, setTestResultToNV, (int32_t id, bool result), (id, result))                   \
  M(125, Return<bool>, getTestResultFromNV, (int32_t id), (id))                                      \
  M(126, Return<bool>, writeCurrentMarkBitToNV, (int32_t id, bool mark), (id, mark))                 \
  M(127, Return<bool>, getCurrentMarkBitFormNV, (int32_t id), (id))                                  \
  M(128, Return<void>, reserved128, (), ())                                                          \
  M(129, Return<void>, readRuninFlag, (bytes_cb _hidl_cb), (_hidl_cb))                               \
  M(130, Return<bool>, writeRuninFlag, (const hidl_vec<uint8_t>& flags), (flags))                    \
  M(131, Return<void>, reserved131, (), ())                                                          \
  M(132, Return<void>, reserved132, (), ())                                                          \
  M(133, Return<void>, reserved133, (), ())                                                          \
  M(134, Return<bool>, simtrayIsOk, (), ())                                                          \
  M(135, Return<bool>, simtray2IsOk, (), ())                                                         \
  M(136, Return<int32_t>, simtrayCard, (), ())                                                       \
  M(137, Return<bool>, getRFCableStatus, (), ())                                                     \
  M(138, Return<int32_t>, flashlightCali, (), ())                                                    \
  M(139, Return<int32_t>, cameraCali, (), ())                                                        \
  M(140, Return<int32_t>, cameraVerify, (), ())                                                      \
  M(141, Return<bool>, ctrModem, (bool on), (on))                                                    \
  M(142, Return<void>, reserved142, (), ())                                                          \
  M(143, Return<void>, reserved143, (), ())                                                          \
  M(144, Return<void>, reserved144, (), ())                                                          \
  M(145, Return<void>, reserved145, (), ())                                                          \
  M(146, Return<bool>, getSimCardStatus, (int32_t slot), (slot))                                     \
  M(147, Return<void>, reserved147, (), ())                                                          \
  M(148, Return<void>, reserved148, (), ())                                                          \
  M(149, Return<void>, reserved149, (), ())                                                          \
  M(150, Return<void>, reserved150, (), ())                                                          \
  M(151, Return<void>, reserved151, (), ())                                                          \
  M(152, Return<void>, reserved152, (), ())                                                          \
  M(153, Return<void>, reserved153, (), ())                                                          \
  M(154, Return<void>, reserved154, (), ())                                                          \
  M(155, Return<void>, reserved155, (), ())                                                          \
  M(156, Return<void>, reserved156, (), ())                                                          \
  M(157, Return<void>, reserved157, (), ())                                                          \
  M(158, Return<void>, reserved158, (), ())                                                          \
  M(159, Return<void>, reserved159, (), ())                                                          \
  M(160, Return<void>, reserved160, (), ())                                                          \
  M(161, Return<bool>, set_qen_cali_flag, (const QEN_CALI_FLAG& flag), (flag))                       \
  M(162, Return<bool>, set_wifi_address, (const hidl_string& value), (value))                        \
  M(163, Return<void>, get_wifi_address, (text_cb _hidl_cb), (_hidl_cb))                             \
  M(164, Return<bool>, set_bt_address, (const hidl_string& value), (value))                          \
  M(165, Return<void>, get_bt_address, (text_cb _hidl_cb), (_hidl_cb))                               \
  M(166, Return<void>, reserved166, (), ())                                                          \
  M(167, Return<void>, get_carrierId, (text_cb _hidl_cb), (_hidl_cb))                                \
  M(168, Return<bool>, set_carrierId, (const hidl_string& value), (value))                           \
  M(169, Return<void>, get_coupling_state, (text_cb _hidl_cb), (_hidl_cb))                           \
  M(170, Return<void>, get_hardwareVer, (text_cb _hidl_cb), (_hidl_cb))                              \
  M(171, Return<bool>, set_hardwareVer, (const hidl_string& value), (value))                         \
  M(172, Return<void>, get_un, (text_cb _hidl_cb), (_hidl_cb))                                       \
  M(173, Return<void>, get_main_board_temp, (text_cb _hidl_cb), (_hidl_cb))                          \
  M(174, Return<void>, reserved174, (), ())                                                          \
  M(175, Return<void>, reserved175, (), ())                                                          \
  M(176, Return<void>, reserved176, (), ())                                                          \
  M(177, Return<void>, reserved177, (), ())                                                          \
  M(178, Return<void>, get_copr, (text_cb _hidl_cb), (_hidl_cb))                                     \
  M(179, Return<bool>, set_copr, (const hidl_string& value), (value))                                \
  M(180, Return<void>, reserved180, (), ())                                                          \
  M(181, Return<void>, ctrl_wechat_key, (int32_t value, text_cb _hidl_cb), (value, _hidl_cb))        \
  M(182, Return<int32_t>, get_keybox_flag, (), ())                                                   \
  M(183, Return<void>, reserved183, (), ())                                                          \
  M(184, Return<void>, reserved184, (), ())                                                          \
  M(185, Return<void>, reserved185, (), ())                                                          \
  M(186, Return<bool>, set_ntc_disable_file, (const hidl_string& value), (value))                    \
  M(187, Return<bool>, set_mtk_rtc_file, (const hidl_string& value), (value))                        \
  M(188, Return<void>, reserved188, (), ())                                                          \
  M(189, Return<void>, get_cali_date, (text_cb _hidl_cb), (_hidl_cb))                                \
  M(190, Return<bool>, set_cali_date, (const hidl_string& value), (value))                           \
  M(191, Return<int32_t>, get_moisture_detected_status, (), ())                                      \
  M(192, Return<int32_t>, get_moisture_detected_value, (), ())                                       \
  M(193, Return<int32_t>, get_moisture_detected_threshold, (), ())                                   \
  M(194, Return<void>, reserved194, (), ())                                                          \
  M(195, Return<void>, reserved195, (), ())                                                          \
  M(196, Return<void>, reserved196, (), ())                                                          \
  M(197, Return<void>, reserved197, (), ())                                                          \
  M(198, Return<int32_t>, vibrator_cali, (), ())                                                     \
  M(199, Return<int32_t>, vibrator_cali_cal, (), ())                                                 \
  M(200, Return<int32_t>, vibrator_cali_receive, (), ())                                             \
  M(201, Return<void>, getVibImpedance, (text_cb _hidl_cb), (_hidl_cb))                              \
  M(202, Return<void>, getVibCalf0, (text_cb _hidl_cb), (_hidl_cb))                                  \
  M(203, Return<void>, getVibOscCal, (text_cb _hidl_cb), (_hidl_cb))                                 \
  M(204, Return<void>, getVibVendor, (text_cb _hidl_cb), (_hidl_cb))                                 \
  M(205, Return<void>, reserved205, (), ())                                                          \
  M(206, Return<void>, reserved206, (), ())                                                          \
  M(207, Return<int32_t>, vibrator_cali_receive_cal, (), ())                                         \
  M(208, Return<void>, reserved208, (), ())                                                          \
  M(209, Return<void>, get_smartpa_IC, (text_cb _hidl_cb), (_hidl_cb))                               \
  M(210, Return<void>, reserved210, (), ())                                                          \
  M(211, Return<bool>, setPlSensorCalibFlag, (bool flag), (flag))                                    \
  M(212, Return<bool>, setPlSensorTestFlag, (bool flag), (flag))                                     \
  M(213, Return<bool>, setNfcTestFlag, (bool flag), (flag))                                          \
  M(214, Return<bool>, getPlSensorCalibFlag, (), ())                                                 \
  M(215, Return<bool>, getPlSensorTestFlag, (), ())                                                  \
  M(216, Return<bool>, getNfcTestFlag, (), ())                                                       \
  M(217, Return<void>, reserved217, (), ())                                                          \
  M(218, Return<void>, get_smartpa_cali_data, (textArrayOk_cb _hidl_cb), (_hidl_cb))                 \
  M(219, Return<void>, get_sar_sensor_id, (text_cb _hidl_cb), (_hidl_cb))                            \
  M(220, Return<bool>, is_usb_3_0, (), ())
// clang-format on

struct IFactoryInterface : public ::android::hidl::base::V1_0::IBase {
  // One text.
  using text_cb = std::function<void(const hidl_string& value)>;
  // A text and whether the service could produce it.
  using textOk_cb = std::function<void(const hidl_string& value, bool ok)>;
  // A camera module: its information, identifier, efuse identifier and sensor identifier.
  using cameraInfo_cb = std::function<void(const hidl_string& info, const hidl_string& id,
                                           const hidl_string& efuseId, const hidl_string& sensorId)>;
  // Four texts and whether the service could produce them.
  using textArrayOk_cb = std::function<void(const hidl_array<hidl_string, 4>& values, bool ok)>;
  // The run-in flag vector.
  using bytes_cb = std::function<void(const hidl_vec<uint8_t>& flags)>;

  // The method list names the callback shapes unqualified, so they are declared first. The getters
  // at the odd codes 19 to 41 use textOk_cb, and ok is to be tested before value; getters such as
  // get_wifi_address use text_cb and have no flag beside the text. The eight camera getters, 66 to
  // 73, share cameraInfo_cb, whose four texts have the same type: a lambda that swaps id and
  // efuseId still compiles and mixes them up. The quoted name joins package, version and
  // interface, which is how HIDL identifies an interface, so client and service must use the
  // identical string.
  HIDL_INTERFACE(IFactoryInterface, "interfaces.factoryInterface@1.0::IFactoryInterface",
                 IFACTORYINTERFACE_METHODS)
};

// Argument order in the list matters most where C++ converts silently. ctrl_led takes led and then
// value, but open_node_led takes on and then led, so open_node_led(2, 1) compiles and means on =
// true with led = 1, not LED 2. The two bools of opt_back_flashLight, back and then on, can be
// swapped just as quietly. Pairs vary in order too: get_SN is 19 and set_SN 20, yet
// set_wifi_address is 162 and get_wifi_address 163, so look a code up in the list instead of
// deriving it from its partner.
HIDL_INTERFACE_IMPL(IFactoryInterface, IFACTORYINTERFACE_METHODS)

}  // namespace V1_0
}  // namespace factoryInterface
}  // namespace interfaces
