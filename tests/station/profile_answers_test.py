#!/usr/bin/python3
"""The default phone as a station meets it: every query word with each of
its items, every safe row of the diag factory table (none that powers off,
wipes or ends the phone) and the station commands of diag command 54, sent
to factory-sim on the default profile without and with the test application;
each answer checked against what the profile makes right.

    profile_answers_test.py FACTORY_SIM [unittest arguments]

Runs only inside sim/sandbox with the default profile.
"""
import re
import socket
import struct
import sys
import time
import unittest

import serial

import station_clients_test as station

FAIL = b"\r\nfail\r\n"
NUL = b"\0"
# The words that wait for a service or a node before they answer.
SLOW = {"AT+QUERY=check_attestation_key": 15, "AT+QUERY=vib_cal,-o": 15}


# The device check report of the default phone.
REPORT = (
    b'lcd:lcd_a1_dsi_vdo_1080p\rsub_lcd:NA\rtp:tp_a1_v12\rsub_tp:NA\rROM:128G\r'
    b'RAM:8G\rmainCam:main_50m_a1\rdepCam:main2_2m_depth\rmacroCam:macro_2m_d1\r'
    b'wideCam:wide_8m_c1\rirCam:NA\rfrontCam:front_16m_b1\rsub_front:NA\r'
    b'smartpa:spk_amp_a1\rshort_distance:NA\rnfc:nfc_n1_v2\rgravity:vq260\r'
    b'proxity:lx11\rmagnetic:mg305\rgyro:vq260\rhall:hall_a1\rpressure:NA\r'
    b'fingerPrint:fpc\rsar:sx93\rbatteryId:battery_id_a1_4500mah\r'
)


def field(text):
    """A product field: its text in 32 NUL-padded bytes."""
    return text + NUL * (32 - len(text))


# (line, answer without a test application[, answer with it]); the test
# application knows the profile's app.json.
QUERIES = [
    ('AT+QUERY=Dev_Name', b'p1'),
    ('AT+QUERY=CPU_Freq', b'2841600'),
    ('AT+QUERY=ROM', b'128G'),
    ('AT+QUERY=RAM', b'8G'),
    ('AT+QUERY=memorytype', b'UFS'),
    ('AT+QUERY=readmmicu', b'fail'),
    ('AT+QUERY=readpcbcu', b'fail'),
    ('AT+QUERY=HW_VERSION', b'P1_HW_V1.0'),
    ('AT+QUERY=READ_HWVERSION_NV', b'V1.0'),
    ('AT+QUERY=VERSION', b'P1_V1.0.0_20261201'),
    ('AT+QUERY=CUSTOMER_VERSION', b'P1_V1.0.0_20261201'),
    ('AT+QUERY=ANDROID', b'11'),
    ('AT+QUERY=BoardID', b'P1EVT001'),
    ('AT+QUERY=HwVersion_QZ', b'V1.0'),
    ('AT+QUERY=CpuID', b'0x5e3a91c2'),
    ('AT+QUERY=ChipID', b'0x1c1'),
    ('AT+QUERY=CPUNAME', b'VQ8250 P1'),
    ('AT+QUERY=fuseReg', b'sec_ok'),
    ('AT+QUERY=cpu_flash_bind', b'NA'),
    ('AT+QUERY=check_attestation_key', b'NA'),
    ('AT+QUERY=simtrayCard', b'1'),
    ('AT+QUERY=simtrayIsOk', b'pass'),
    ('AT+QUERY=simtray2IsOk', b'pass'),
    ('AT+QUERY=getrfcablestatus', b'pass'),
    ('AT+QUERY=flash_result', b'pass'),
    ('AT+QUERY=calib_result', b'pass'),
    ('AT+QUERY=verify_result', b'pass'),
    ('AT+QUERY=battery_impedance', b'152'),
    ('AT+QUERY=sdCardIsOk', b'pass'),
    ('AT+QUERY=LOGPATH', b'/data/vendor/log'),
    ('AT+QUERY=runintest', b'0'),
    ('AT+QUERY=ata_manual', b'0'),
    ('AT+QUERY=factory_id', b'VQ01'),
    ('AT+QUERY=wifiaddress', field(b'02:1A:7E:30:42:5C')),
    ('AT+QUERY=btaddress', field(b'02:1A:7E:30:42:5D')),
    ('AT+QUERY=tplockdowninfo', b'3731320a01000000'),
    ('AT+QUERY=cpufeatureid', b'0x02'),
    ('AT+QUERY=fp_vendor', b'fpc'),
    ('AT+QUERY=fp_module', b'fpc1540'),
    ('AT+QUERY=fp_uid', b'3F0A91C2'),
    ('AT+QUERY=check_KPH', b'\r\nfail\r\n'),
    ('AT+QUERY=customersn', field(b'CSN26B000789')),
    ('AT+QUERY=oemphonesn', field(b'OEM26B000321')),
    ('AT+QUERY=oemcountrycode', field(b'IN')),
    ('AT+QUERY=vibrator_cali_cal', b'170'),
    ('AT+QUERY=vibrator_cali_receive_cal', b'0'),
    ('AT+QUERY=vibrator_cali_receive', b'0'),
    ('AT+QUERY=getlraicvendor', b'haptic_a1'),
    ('AT+QUERY=battery,id', b'battery_id_a1_4500mah'),
    ('AT+QUERY=battery,current', b'-1250'),
    ('AT+QUERY=battery,voltage', b'4123000'),
    ('AT+QUERY=battery,capacity', b'78'),
    ('AT+QUERY=battery,temp', b'29.600000'),
    ('AT+QUERY=battery,status', b'Charging'),
    ('AT+QUERY=battery,health', b'Good'),
    ('AT+QUERY=mainboard,temp', b'31.500000'),
    ('AT+QUERY=sensor,acc', b'vq260'),
    ('AT+QUERY=sensor,pro', b'lx11'),
    ('AT+QUERY=sensor,mag', b'mg305'),
    ('AT+QUERY=sensor,gyro', b'vq260'),
    ('AT+QUERY=sensor,hall', b'hall_a1'),
    ('AT+QUERY=sensor,sar2', b'sx93b'),
    ('AT+QUERY=sensor,sar', b'sx93'),
    ('AT+QUERY=sensor,optical', b'lx11'),
    ('AT+QUERY=sensor,pressure', b'pb28'),
    ('AT+QUERY=camera,back_info', b'main_50m_a1'),
    ('AT+QUERY=camera,back_id', b'0x38e1'),
    ('AT+QUERY=camera,back_efuseid', b'5A3C9E01B7D24F68'),
    ('AT+QUERY=camera,back_sensorid', b'0x01'),
    ('AT+QUERY=camera,back_info2', b'main2_2m_depth'),
    ('AT+QUERY=camera,back_id2', b'0x2509'),
    ('AT+QUERY=camera,back_efuseid2', b'F2A9C3D4E5F60718'),
    ('AT+QUERY=camera,back_sensorid2', b'0x03'),
    ('AT+QUERY=camera,front_info', b'front_16m_b1'),
    ('AT+QUERY=camera,front_id', b'0x1641'),
    ('AT+QUERY=camera,front_efuseid', b'7C1E04A99B3D2F50'),
    ('AT+QUERY=camera,front_sensorid', b'0x02'),
    ('AT+QUERY=camera,front_info2', b'NA'),
    ('AT+QUERY=camera,front_id2', b'NA'),
    ('AT+QUERY=camera,front_efuseid2', b'NA'),
    ('AT+QUERY=camera,front_sensorid2', b'NA'),
    ('AT+QUERY=camera,wide_info', b'wide_8m_c1'),
    ('AT+QUERY=camera,wide_id', b'0x4608'),
    ('AT+QUERY=camera,wide_efuseid', b'3E8B27C1D0A94F16'),
    ('AT+QUERY=camera,wide_sensorid', b'0x04'),
    ('AT+QUERY=camera,ir_info', b'NA'),
    ('AT+QUERY=camera,ir_id', b'NA'),
    ('AT+QUERY=camera,ir_efuseid', b'NA'),
    ('AT+QUERY=camera,ir_sensorid', b'NA'),
    ('AT+QUERY=camera,macro_info', b'macro_2m_d1'),
    ('AT+QUERY=camera,macro_id', b'0x02e0'),
    ('AT+QUERY=camera,macro_efuseid', b'0D6F18A2C3B47E95'),
    ('AT+QUERY=camera,macro_sensorid', b'0x05'),
    ('AT+QUERY=hwinfo,finger', b'fpc'),
    ('AT+QUERY=hwinfo,tp_sub', b'NA'),
    ('AT+QUERY=hwinfo,tp', b'tp_a1_v12'),
    ('AT+QUERY=hwinfo,lcd_sub', b'NA'),
    ('AT+QUERY=hwinfo,lcd', b'lcd_a1_dsi_vdo_1080p'),
    ('AT+QUERY=hwinfo,flash_fw', b'0300'),
    # The flash description carries the host's RAM size (sysinfo).
    ('AT+QUERY=hwinfo,flash', re.compile(rb'Kestrel,mem:\d+GB')),
    ('AT+QUERY=hwinfo,pmicrevision3', b'pmic_rev_3.1'),
    ('AT+QUERY=hwinfo,pmicrevision2', b'pmic_rev_2.0'),
    ('AT+QUERY=hwinfo,pmicrevision', b'charger_a1'),
    ('AT+QUERY=hwinfo,nfc', b'nfc_n1_v2'),
    ('AT+QUERY=hwinfo,ufs_id', b'KM8L9001JM-B624_0300_1CE'),
    ('AT+QUERY=hwinfo,check', REPORT),
    ('AT+QUERY=smartpa,rel', b'7.25'),
    ('AT+QUERY=smartpa,f0l', b'780'),
    ('AT+QUERY=smartpa,rer', b'7.31'),
    ('AT+QUERY=smartpa,f0r', b'774'),
    ('AT+QUERY=vib_cal,-z', b'8.3'),
    ('AT+QUERY=vib_cal,-f', b'170'),
    ('AT+QUERY=vib_cal,-o', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,0', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,1', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,2', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,3', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,4', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,5', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,6', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,7', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,8', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,9', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,10', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,11', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,12', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,13', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,14', b'\r\nfail\r\n'),
    ('AT+QUERY=mode,15', b'\r\nfail\r\n'),
    ('AT+QUERY=simIsOk,0', b'pass'),
    ('AT+QUERY=simIsOk,1', b'\r\nfail\r\n'),
    ('AT+QUERY=resfile,result.txt', b'\r\nfail\r\n'),
    ('AT+QUERY=wechat_key_install,1', b'\r\nfail\r\n'),
    ('AT+QUERY=sn', b'\r\nfail\r\n', b'P1SIM0000001'),
    ('AT+QUERY=phonesn', b'\r\nfail\r\n', b'PH0000000001'),
    ('AT+QUERY=imei1', b'\r\nfail\r\n', b'864512040001234'),
    ('AT+QUERY=imei2', b'\r\nfail\r\n', b'864512040001242'),
    ('AT+QUERY=meid', b'\r\nfail\r\n', b'A0000045A1B2C3'),
    ('AT+QUERY=EMMCID', b'\r\nfail\r\n', b'KM8L9001JM-B624'),
    ('AT+QUERY=headset', b'\r\nfail\r\n', b'pass'),
    ('AT+QUERY=batery,capacity', b'\r\nfail\r\n'),
    ('AT+RUNCASE=KEY_TEST', b'\r\nfail\r\n', b'\r\npass\r\n'),
    ('AT+RUNCASE=KEY_TEZT', b'\r\nfail\r\n'),
    ('AT+RUNCASE=NFC_TEST', b'\r\nfail\r\n'),
    ("AT+CTRL=station_probe", FAIL),
]

# (group, sub-command, payload, reply length, reply from offset 16 without
# a test application[, with it]): the status at 16 (0/0 to 0/2: the value
# u32 at 16, the status at 20), then the value; trailing NULs cut. In order:
# a write is followed by the read that shows it.
FACTORY = [
    (0, 0, b'\x00', 24, b'\x80'),
    (0, 1, b'\x00', 24, b'\x08'),
    (0, 2, b'\x00', 24, b'\x00\\+'),
    (0, 4, b'\x00', 21, b''),
    (0, 5, b'\x00\x00', 149, b'\x01', b'\x00KM8L9001JM-B624'),  # item 0
    (0, 5, b'\x01\x00', 149, b'\x00P1EVT001'),  # item 1
    (0, 5, b'\x02\x00', 149, b'\x000x5e3a91c2'),  # item 2
    (0, 5, b'\x03\x00', 149, b'\x00P1_V1.0.0_20261201'),  # item 3
    (0, 5, b'\x04\x00', 149, b'\x00P1SIM0000001'),  # item 4
    (0, 5, b'\x05\x00', 149, b'\x00fail'),  # item 5
    (0, 5, b'\x06\x00', 149, b'\x000'),  # item 6
    (0, 5, b'\x07\x00', 149, b'\x01unknown'),  # item 7
    (0, 5, b'\x08\x00', 149, b'\x01unknown'),  # item 8
    (0, 5, b'\t\x00', 149, b'\x01unknown'),  # item 9
    (0, 5, b'\n\x00', 149, b'\x01unknown'),  # item 10
    (0, 6, b'\x01\x00', 24, b'\x00fail'),
    (0, 7, b'\x00', 24, b'\x01'),
    (0, 8, b'\x00\x00', 24, b'\x01'),
    (0, 9, b'\x00', 28, b'\x00\x00\x00\x00\x01'),
    (0, 10, b'\x01\x00', 24, b'\x00fail'),
    (0, 11, b'\x00', 20, b''),
    (0, 12, b'\x00\x00\x00\x00', 20, b''),
    (0, 14, b'\x00\x00\x00', 52, b''),  # read
    (0, 15, b'\x00', 20, b''),
    (0, 16, b'\x00', 20, b'\x01'),  # the test application does not know exit_velqari
    (0, 17, b'\x01\x00', 20, b'\x01'),
    (0, 18, b'\x00', 20, b'\x01'),
    (0, 19, b'\x00', 20, b'\x01', b''),
    (0, 20, b'\x00', 20, b'\x01'),
    (0, 21, b'\x00', 20, b'\x01'),
    (0, 23, b'\x00', 20, b'\x01'),
    (0, 22, b'\x00', 20, b''),
    (0, 24, b'\x00', 20, b'\x01'),
    (0, 25, b'\x00', 20, b'\x01'),
    (0, 26, b'\x00', 17, b'\x01'),
    (0, 28, b'\x00', 52, b''),
    (0, 30, b'\x00', 52, b''),
    (0, 27, field(b'CID01'), 20, b''),
    (0, 29, field(b'MID01'), 20, b''),
    (0, 28, b'\x00', 52, b'\x00CID01'),  # after write
    (0, 30, b'\x00', 52, b'\x00MID01'),  # after write
    (0, 31, b'\x00', 17, b''),
    (0, 32, b'PRESSURE_TEST'.ljust(24, NUL) + b'1013\x00', 44, b'\x00PRESSURE_TEST'),
    (2, 1, b'\x00', 49, b'\x01', b'\x00P1SIM0000001'),  # sn
    (2, 1, b'\x01', 49, b'\x01', b'\x00PH0000000001'),  # phonesn
    (2, 1, b'\x03', 49, b'\x01', b'\x00A0000045A1B2C3'),  # meid
    (2, 1, b'\x04', 49, b'\x01', b'\x00864512040001234'),  # imei1
    (2, 1, b'\x05', 49, b'\x01', b'\x00864512040001242'),  # imei2
    (2, 1, b'\x06', 49, b'\x0002:1A:7E:30:42:5D'),  # btaddress
    (2, 1, b'\x07', 49, b'\x0002:1A:7E:30:42:5C'),  # wifiaddress
    (2, 1, b'\x08', 49, b'\x01', b'\x000'),  # singlesim
    (2, 1, b'\t', 49, b'\x00CSN26B000789'),  # customersn
    (2, 1, b'\n', 49, b'\x00OEM26B000321'),  # oemphonesn
    (2, 1, b'\x0b', 49, b'\x00IN'),  # oemcountrycode
    (2, 0, b'\tCSN77\x00', 17, b''),  # customersn set
    (2, 1, b'\t', 49, b'\x00CSN77'),  # customersn after set
    (2, 3, b'\x00', 36, b''),  # colour
    (2, 2, b'BLACK'.ljust(16, NUL), 17, b''),  # colour set: 16 bytes
    (2, 3, b'\x00', 36, b'\x00BLACK'),  # colour after set
    (2, 5, b'\x00', 36, b''),  # sku
    (2, 4, b'\x00' + b'P1-8-128'.ljust(16, NUL), 20, b''),  # sku set: slot, 16 bytes
    (2, 5, b'\x00', 36, b'\x00P1-8-128'),  # sku after set
    (3, 0, b'\x00', 20, b''),
    (4, 1, b'\x00', 23, b'\x00\x02\x1a~0B\\'),  # wifi
    (4, 1, b'\x01', 23, b'\x00\x02\x1a~0B]'),  # bt
    (4, 0, b'\x00\x02\x1a~0B`', 17, b''),  # wifi set (node file)
    (4, 1, b'\x00', 23, b'\x00\x02\x1a~0B\\'),  # wifi after set: the record
    # With no address in the record, 4/1 has none to give.
    (2, 0, b'\x07' + NUL * 32, 17, b''),  # wifiaddress cleared in the record
    (4, 1, b'\x00', 23, b'\x01'),  # wifi: none stored
    (2, 0, b'\x07' + field(b'02:1A:7E:30:42:5C'), 17, b''),  # wifiaddress stored again
    (4, 1, b'\x00', 23, b'\x00\x02\x1a~0B\\'),  # wifi
    (4, 2, b'\x00', 81, b'\x01'),  # SERIALNO
    (4, 2, b'\x03', 81, b'\x01', b'\x00864512040001234'),  # imei1
    (4, 4, b'\x01\x00', 2065, b'\x01'),  # omit item 1
    (4, 6, b'\x00', 49, b'\x00V1.0'),
    (4, 8, b'\x00\x00', 20, b'\x01'),
    (4, 9, b'\x00\x00\x01', 20, b'\x01'),
    (4, 8, b'\x00\x00', 20, b'\x01'),  # after write
    (6, 0, b'\x00', 28, b'\x00-1250'),
    (6, 1, b'\x00', 28, b'\x004123000'),
    (6, 2, b'\x00', 24, b'\x0078'),
    (6, 3, b'\x00\x00', 68, b'\x00battery_id_a1_4500mah'),
    (6, 3, b'\x01\x00', 68, b'\x0029.600000'),
    (6, 3, b'\x02\x00', 68, b'\x01'),
    (6, 4, b'\x01\x00', 20, b''),
    (6, 5, b'\x00', 28, b'\x00152'),
    (6, 6, b'\x00', 28, b'\x0031.500000'),
    (9, 0, b'\x00', 20, b''),
    (9, 1, b'\x00', 20, b'\x01'),
    (9, 2, b'\x00', 20, b'\x01'),
    (9, 3, b'\x00', 20, b'\x01'),
    (9, 4, b'\x00', 17, b''),
    (9, 5, b'\x01', 17, b'\x01'),
    (12, 0, b'\x00', 22, b''),
    (12, 1, b'\x00', 20, b''),
    (12, 2, b'\x00', 20, b'\x01', b''),
    (12, 3, b'\x00', 20, b''),
    (12, 4, b'\x00', 20, b'\x01'),
    (13, 0, b'\x00', 36, b'\x00vq260'),
    (13, 1, b'\x00', 36, b'\x00lx11'),
    (13, 2, b'\x00', 36, b'\x00vq260'),
    (13, 3, b'\x00', 36, b'\x00mg305'),
    (13, 4, b'\x00', 49, b'\x000x02'),
    (13, 4, b'\x01', 49, b'\x003731320a01000000'),
    (13, 4, b'\x02', 49, b'\x00fpc'),
    (13, 4, b'\x03', 49, b'\x00fpc1540'),
    (13, 4, b'\x04', 49, b'\x003F0A91C2'),
    (13, 5, b'\x00', 36, b'\x00lx11'),
    (13, 6, b'\x00', 36, b'\x00sx93'),
    (13, 9, b'\x00', 36, b'\x00pb28'),
    (14, 0, b'\x00\x00', 84, b'\x00fpc'),
    (14, 0, b'\x01\x00', 84, b'\x00tp_a1_v12'),
    (14, 0, b'\x02\x00', 84, b'\x00lcd_a1_dsi_vdo_1080p'),
    (14, 2, b'\x00', 1044, b'\x00' + REPORT),
    (15, 0, b'\x00', 20, b'\x01', b''),
    (15, 1, b'\x00', 33, b'\x007.25'),
    (15, 1, b'\x01', 33, b'\x00780'),
    (15, 1, b'\x02', 33, b'\x007.31'),
    (15, 1, b'\x03', 33, b'\x00774'),
    (15, 2, b'\x00\x00', 24, b''),
    (15, 2, b'\x01\x00', 24, b'\x00170'),
    (15, 2, b'\x02\x00', 24, b'\x000'),
    (18, 0, b'\x00', 20, b''),
    (18, 1, b'\x00', 20, b''),
    (18, 2, b'\x00\x00', 20, b''),
    (18, 2, b'\x01\x00', 20, b''),
    (18, 3, b'\x00', 36, b'\x00pass'),
    (18, 4, b'\x00', 20, b'\x00\x01'),
    (18, 5, b'\x00', 20, b'\x00\x01'),
    (18, 6, b'\x00', 20, b'\x00\x01'),
    (18, 7, b'\x00\x00', 20, b'\x01'),
    (18, 8, b'\x00\x00', 20, b'\x01'),
    (18, 9, b'\x00\x00', 20, b'\x01'),
    (19, 0, b'\x00', 20, b'\x01'),
    # Last: it records the diag port as closed.
    (0, 13, b'\x00', 20, b''),
]

# (command, value, status without a test application[, value, status with it])
STATION = [
    # A query nobody answered gives no value and status 1.
    (0, b'', 1, b'KM8L9001JM-B624', 0),
    (1, b'-1250', 0),
    (2, b'ok', 0),
    (3, b'4123000', 0),
    (4, b'78', 0),
    (5, b'ok', 0),
    (6, b'ok', 0),
    (7, b'ok', 0),
    (10, b'ok', 0),
    (11, b'ok', 0),
    (12, b'ok', 0),
    (13, b'ok', 0),
    (15, b'ok', 0),
    (16, b'P1SIM0000001', 0),
    (17, b'P1_V1.0.0_20261201', 0),
    (18, b'ok', 0),
    (19, b'ok', 0),
    (20, b'ok', 0),
    (21, b'fail', 0, b'ok', 0),
    (22, b'ok', 0),
    (23, b'ok', 0),
    (24, b'ok', 0),
    (25, b'ok', 0),
    (26, b'fail', 0),
    (48, b'ok', 0),
    (59, b'', 1),
    (60, b'ok', 0),
    (62, b'0', 0),
    (70, b'vq260', 0),
    (71, b'lx11', 0),
    (72, b'vq260', 0),
    (73, b'mg305', 0),
    (74, b'sx93', 0),
    (76, b'', 1),  # the test application does not know GRDMTEST
    (80, b'0', 0),
    (81, b'0', 0),
    (82, b'battery_id_a1_4500mah', 0),
    (89, b'ok', 0),
    (90, b'ok', 0),
    (91, b'ok', 0),
]


def factory_request(group, sub, payload):
    return struct.pack("<BBHHHIB3x", 75, 11, 251, 0, group, sub, 0) + payload


class ProfileAnswers:
    """One phone, every line and packet of the tables, one sub-test each."""

    ARGS = []

    @classmethod
    def setUpClass(cls):
        cls.phone = station.Phone(cls.ARGS)
        if not cls.phone.ready():
            cls.phone.stop()
            raise RuntimeError("factory-sim not ready: %r" % cls.phone.banner)
        cls.port = serial.Serial(cls.phone.at_port, 115200, timeout=0.05)

    @classmethod
    def tearDownClass(cls):
        cls.port.close()
        assert cls.phone.stop() == 0, "factory-sim did not end cleanly"

    def ask(self, line, expected):
        """What the phone answers: until as many bytes as expected are in (or
        the line's time is up), then whatever else comes before quiet."""
        self.port.write(line.encode() + b"\r\n")
        want = len(expected) if isinstance(expected, bytes) else 1 << 16
        got = b""
        end = time.monotonic() + SLOW.get(line, 5)
        while len(got) < want and time.monotonic() < end:
            chunk = self.port.read(want - len(got))
            got += chunk
            if not isinstance(expected, bytes) and got and not chunk:
                break
        quiet = time.monotonic() + 0.15
        while time.monotonic() < quiet:
            more = self.port.read(256)
            if more:
                got += more
                quiet = time.monotonic() + 0.15
        return got

    def diag(self, request):
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
            s.settimeout(10)
            s.connect(self.phone.diag_socket)
            s.send(request)
            return s.recv(65536)

    def test_every_answer(self):
        # In this order: the factory rows write fields the query words read.
        self.query_words()
        self.factory_rows()
        self.station_commands()

    def query_words(self):
        for row in QUERIES:
            line, answer = row[0], row[-1] if self.ARGS else row[1]
            with self.subTest(line):
                got = self.ask(line, answer)
                if isinstance(answer, bytes):
                    self.assertEqual(got, answer)
                else:
                    self.assertRegex(got, answer)

    def factory_rows(self):
        for row in FACTORY:
            group, sub, payload, length = row[:4]
            body = row[-1] if self.ARGS else row[4]
            with self.subTest("%d/%d %s" % (group, sub, payload.hex())):
                request = factory_request(group, sub, payload)
                reply = self.diag(request)
                self.assertEqual(len(reply), length)
                self.assertEqual(reply[:16], request[:16])
                self.assertEqual(reply[16:].rstrip(NUL), body)

    def station_commands(self):
        for row in STATION:
            cmd = row[0]
            value, status = row[-2:] if self.ARGS else row[1:3]
            with self.subTest(cmd):
                reply = self.diag(struct.pack("<BBHH", 75, 11, 54, cmd))
                self.assertEqual(reply[:6], struct.pack("<BBHH", 75, 11, 54, cmd))
                self.assertEqual((reply[12:-1], reply[10]), (value, status))


class WithoutTestApplication(ProfileAnswers, unittest.TestCase):
    ARGS = []


class WithTestApplication(ProfileAnswers, unittest.TestCase):
    ARGS = ["--app"]


if __name__ == "__main__":
    if not station.inside_sandbox():
        sys.stderr.write("refusing to run outside sim/sandbox\n")
        sys.exit(2)
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    station.FACTORY_SIM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
