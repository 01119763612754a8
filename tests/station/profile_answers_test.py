#!/usr/bin/python3
"""The default phone as a station meets it: every query word with each of
its items, every safe row of the diag factory table (none that powers off,
wipes or ends the phone), the station commands of diag command 54 and the
control words, sent to factory-sim on the default profile without and with
the test application; each answer checked against what the profile makes
right, and each write read back where the guide says. GuideTables reads the
guide's own tables (README.md) and checks each row against these.

    profile_answers_test.py FACTORY_SIM [unittest arguments]

Runs only inside sim/sandbox with the default profile.
"""
import hashlib
import os
import re
import socket
import struct
import sys
import time
import unittest

import serial

import station_clients_test as station

FAIL = b"\r\nfail\r\n"
PASS = b"\r\npass\r\n"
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
]

class Setup(tuple):
    """A factory row that shows a state the guide's table does not describe
    (a field emptied on purpose): checked against the phone, not the guide."""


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
    (0, 6, b'\x00\x00', 52, b''),
    (0, 6, b'\x01\x00', 24, b'\x00fail'),
    (0, 6, b'\x02\x00', 24, b'\x00fail'),
    (0, 6, b'\x03\x00', 1044, b''),
    (0, 6, b'\x04\x00', 52, b''),
    (0, 7, b'\x00', 24, b'\x01'),
    (0, 8, b'\x00\x00', 24, b'\x01'),
    (0, 9, b'\x00', 28, b'\x00\x00\x00\x00\x01'),
    (0, 10, b'\x00\x00', 24, b'\x01'),
    (0, 10, b'\x01\x00', 24, b'\x00fail'),
    (0, 10, b'\x03\x00', 24, b'\x01'),
    (0, 11, b'\x00', 20, b''),
    (0, 12, b'\x00\x00\x00\x00', 20, b''),
    (0, 14, b'\x00\x00\x00', 52, b''),  # read
    (0, 15, b'\x00', 20, b''),
    (0, 16, b'\x00', 20, b'\x01'),  # the test application does not know exit_velqari
    (0, 17, b'\x01\x00', 20, b'\x01'),
    (0, 17, b'\x02\x00', 188, b''),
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
    (2, 1, b'\x02', 49, b'\x01'),  # calibration flags: no one answers qenCali
    # The serial numbers are refused; the other fields are written as the
    # profile holds them, so the words read later still answer the same.
    (2, 0, b'\x00P1SIM0000009\x00', 17, b'\x01'),  # sn
    (2, 0, b'\x01PH0000000009\x00', 17, b'\x01'),  # phonesn
    (2, 0, b'\x02' + b'\x01' * 14, 17, b''),  # calibration flags
    (2, 0, b'\x03' + field(b'A0000045A1B2C3'), 17, b''),  # meid
    (2, 0, b'\x04' + field(b'864512040001234'), 17, b''),  # imei1
    (2, 0, b'\x05' + field(b'864512040001242'), 17, b''),  # imei2
    (2, 0, b'\x06' + field(b'02:1A:7E:30:42:5D'), 17, b''),  # btaddress
    (2, 0, b'\x08' + field(b'0'), 17, b''),  # singlesim
    (2, 0, b'\nOEM26B000321\x00', 17, b''),  # oemphonesn
    (2, 0, b'\x0bIN\x00', 17, b''),  # oemcountrycode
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
    Setup((4, 1, b'\x00', 23, b'\x01')),  # wifi: none stored
    (2, 0, b'\x07' + field(b'02:1A:7E:30:42:5C'), 17, b''),  # wifiaddress stored again
    (4, 1, b'\x00', 23, b'\x00\x02\x1a~0B\\'),  # wifi
    (4, 2, b'\x00', 81, b'\x01'),  # SERIALNO
    (4, 2, b'\x03', 81, b'\x01', b'\x00864512040001234'),  # imei1
    (4, 2, b'\x04', 81, b'\x01', b'\x00864512040001242'),  # imei2
    (4, 2, b'\x07', 81, b'\x01'),  # CONTROLN: the board serial number is not read back
    (4, 2, b'\x0b', 81, b'\x01'),  # no read word
    (4, 3, b'\x07PBA26B000456\x00', 17, b''),  # setPCBASN
    (4, 3, b'\x00SERIAL\x00', 17, b'\x01'),
    (4, 5, b'\x01\x00P\x00', 17, b'\x01'),
    (4, 4, b'\x01\x00', 2065, b'\x01'),  # omit item 1
    (4, 6, b'\x00', 49, b'\x00V1.0'),
    (4, 7, b'V1.1\x00', 17, b''),
    (4, 6, b'\x00', 49, b'\x00V1.1'),  # after write
    (4, 7, b'V1.0\x00', 17, b''),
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


# How a control word's write is read back: each names what the guide's
# "read back with" column gives for it, and checks it on the phone.
class Query:
    def __init__(self, line, answer):
        self.line, self.answer, self.name = line, answer, line

    def check(self, case, before):
        case.assertEqual(case.ask(self.line, self.answer), self.answer)


class File:
    """The file's whole content; None: the file is gone."""

    def __init__(self, path, content):
        self.path, self.content, self.name = path, content, path

    def check(self, case, before):
        content = read_bytes(self.path)
        case.assertEqual(content, self.content, self.path)


class Appended:
    """What the word added to each node: the nodes keep every write."""

    def __init__(self, name, added):
        self.name, self.added = name, added

    def snapshot(self):
        return {path: read_bytes(path) or b"" for path in self.added}

    def check(self, case, before):
        for path, added in self.added.items():
            case.assertEqual(read_bytes(path), before[path] + added, path)


class NvBytes:
    """Bytes of a radio NV item, as the simulated phone keeps them."""
    STORE = "/data/vendor/radio/qcrinvopt_items"

    def __init__(self, item, offset, data):
        self.item, self.offset, self.data, self.name = item, offset, data, self.STORE

    def check(self, case, before):
        got = hex_entry(self.STORE, "%d" % self.item)[self.offset:self.offset + len(self.data)]
        case.assertEqual(got, self.data)


class ProductRecord:
    """A field of the custom-NV product record, as the simulated phone keeps it."""
    STORE = "/data/vendor/customnv/records"

    def __init__(self, offset, text):
        self.offset, self.text, self.name = offset, text, self.STORE

    def check(self, case, before):
        record = hex_entry(self.STORE, "record product_info 0")
        case.assertEqual(record[self.offset:self.offset + 32], field(self.text))


class Property:
    def __init__(self, name, value):
        self.property, self.value, self.name = name, value, "property " + name

    def check(self, case, before):
        case.assertEqual(station.phone_property(self.property), self.value)


class FactoryStatus:
    def __init__(self, group, sub, status):
        self.group, self.sub, self.status = group, sub, status
        self.name = "diag %d/%d" % (group, sub)

    def check(self, case, before):
        reply = case.diag(factory_request(self.group, self.sub, b"\x00"))
        case.assertEqual(reply[16], self.status)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def hex_entry(path, key):
    """The bytes of one "KEY: hex bytes" line of a simulated store."""
    with open(path, encoding="ascii") as f:
        for line in f:
            name, _, data = line.partition(":")
            if name == key:
                return bytes.fromhex(data)
    raise KeyError(key)


LEDS = "/sys/class/leds/{red,green,blue,white}/brightness"
FLASH = "/sys/class/leds/{torch0,torch1,torch_switch0}/brightness"
LED_NODES = ["/sys/class/leds/%s/brightness" % c for c in ("red", "green", "blue", "white")]
FLASH_NODES = ["/sys/class/leds/%s/brightness" % n for n in ("torch0", "torch1", "torch_switch0")]
ELABEL = "/mnt/vendor/persist/elabel/regulatory_info.png"
LABEL_CHUNK = b"\x0a\x1b\xff"


def leds(on=None):
    """Every LED switched off, then the one named on."""
    return Appended(LEDS, {path: b"0" + (b"255" if on and ("/%s/" % on) in path else b"")
                           for path in LED_NODES})


def flash(node, on):
    added = {path: b"" for path in FLASH_NODES}
    added["/sys/class/leds/%s/brightness" % node] = b"100" if on else b"0"
    added["/sys/class/leds/torch_switch0/brightness"] = b"1" if on else b"0"
    return Appended(FLASH, added)


def nv_flag(offset, on):
    return NvBytes(2497, offset, b"d" if on else b"\0")


# (line, answer, what reads back what it stored, or None): run last, each
# after its answer; the table answers them alike with and without the test
# application.
CONTROLS = [
    ("AT+CTRL=set_ntc_disable", PASS, File("/sys/class/velqari/charger/ntc_disable", b"1")),
    ("AT+CTRL=set_ntc_enable", PASS, File("/sys/class/velqari/charger/ntc_disable", b"0")),
    ("AT+CTRL=set_mtk_rtc_disable", PASS, File("/sys/class/velqari/rtc/rtc_ctrl", b"alarm 0")),
    ("AT+CTRL=set_mtk_rtc_enable", PASS, File("/sys/class/velqari/rtc/rtc_ctrl", b"alarm 1")),
    ("AT+CTRL=startcharge", PASS, None),
    ("AT+CTRL=stopcharge", PASS, None),
    ("AT+CTRL=writemmicu,pass", PASS, Query("AT+QUERY=readmmicu", b"pass")),
    ("AT+CTRL=writemmicu,fail", PASS, Query("AT+QUERY=readmmicu", b"fail")),
    ("AT+CTRL=writepcbcu,pass", PASS, Query("AT+QUERY=readpcbcu", b"pass")),
    ("AT+CTRL=writepcbcu,fail", PASS, Query("AT+QUERY=readpcbcu", b"fail")),
    ("AT+CTRL=modem,open", PASS, Property("ctl.start", "muxreport.open")),
    ("AT+CTRL=modem,close", PASS, Property("ctl.start", "muxreport.close")),
    ("AT+CTRL=backlight,open", PASS,
     File("/sys/class/backlight/panel0-backlight/brightness", b"1")),
    ("AT+CTRL=backlight,close", PASS,
     File("/sys/class/backlight/panel0-backlight/brightness", b"0")),
    ("AT+CTRL=led,red,open", PASS, leds("red")),
    ("AT+CTRL=led,green,open", PASS, leds("green")),
    ("AT+CTRL=led,blue,open", PASS, leds("blue")),
    ("AT+CTRL=led,white,open", PASS, leds("white")),
    ("AT+CTRL=led,led_r", PASS, leds("red")),
    ("AT+CTRL=led,led_g", PASS, leds("green")),
    ("AT+CTRL=led,led_b", PASS, leds("blue")),
    ("AT+CTRL=led,led_w", PASS, leds("white")),
    # The infrared LED has no node; an item the table does not know
    # switches all off and still passes.
    ("AT+CTRL=led,ir,open", PASS, leds()),
    ("AT+CTRL=led,ir,close", PASS, leds()),
    ("AT+CTRL=led,red", PASS, leds()),
    ("AT+CTRL=led,close", PASS, leds()),
    ("AT+CTRL=flashlight,open", PASS, flash("torch0", True)),
    ("AT+CTRL=flashlight,close", PASS, flash("torch0", False)),
    ("AT+CTRL=flashlight,open,cold", PASS, flash("torch1", True)),
    ("AT+CTRL=flashlight,close,cold", PASS, flash("torch1", False)),
    ("AT+CTRL=setSn,P1SIM0000009", FAIL, None),
    ("AT+CTRL=setPhonesn,PH0000000009", FAIL, None),
    ("AT+CTRL=setCustomerSn,CSN26B000790", PASS,
     Query("AT+QUERY=customersn", field(b"CSN26B000790"))),
    ("AT+CTRL=setOemPhoneSn,OEM26B000322", PASS,
     Query("AT+QUERY=oemphonesn", field(b"OEM26B000322"))),
    ("AT+CTRL=setOemMeid,A0000045A1B2C4", PASS, ProductRecord(64, b"A0000045A1B2C4")),
    ("AT+CTRL=setOemImei1,864512040001259", PASS, ProductRecord(96, b"864512040001259")),
    ("AT+CTRL=setOemImei2,864512040001267", PASS, ProductRecord(128, b"864512040001267")),
    ("AT+CTRL=setOemSingleSim,1", PASS, FactoryStatus(0, 23, 0)),
    ("AT+CTRL=setwifiaddress,02:1A:7E:30:42:60", PASS,
     File("/mnt/vendor/efs/wifi/wlan_mac.bin", b"02:1A:7E:30:42:60")),
    ("AT+CTRL=setOemWlanAddress,02:1A:7E:30:42:61", PASS,
     File("/mnt/vendor/efs/wifi/wlan_mac.bin", b"02:1A:7E:30:42:61")),
    ("AT+CTRL=setbtaddress,02:1A:7E:30:42:62", PASS,
     File("/efs/bluetooth/bt_addr", b"02:1A:7E:30:42:62")),
    ("AT+CTRL=setOemBtAddress,02:1A:7E:30:42:63", PASS,
     File("/efs/bluetooth/bt_addr", b"02:1A:7E:30:42:63")),
    ("AT+CTRL=setPCBASN,PBA26B000457", PASS, File("/efs/factory/pba_sn", b"PBA26B000457")),
    # A passed flag is the word 1000 (e8 03); the 12 words from byte 8.
    ("AT+CTRL=setQenCali,10101010101010", PASS, NvBytes(6853, 8, b"\xe8\x03\0\0" * 6)),
    ("AT+CTRL=setQenCali,1,1,1,1,1,1,1,1,1,1,1,1,1,1", PASS, NvBytes(6853, 8, b"\xe8\x03" * 12)),
    ("AT+CTRL=setQenCali,1111111111111", FAIL, NvBytes(6853, 8, b"\xe8\x03" * 12)),
    ("AT+CTRL=setHwVersionNv,V1.1", PASS, Query("AT+QUERY=READ_HWVERSION_NV", b"V1.1")),
    ("AT+CTRL=SetPLSensorCalibFlag,pass", PASS, nv_flag(82, True)),
    ("AT+CTRL=SetPLSensorCalibFlag,fail", PASS, nv_flag(82, False)),
    ("AT+CTRL=SetPLSensorTestFlag,pass", PASS, nv_flag(83, True)),
    ("AT+CTRL=SetPLSensorTestFlag,fail", PASS, nv_flag(83, False)),
    ("AT+CTRL=SetNfcTestFlag,pass", PASS, nv_flag(84, True)),
    ("AT+CTRL=SetNfcTestFlag,fail", PASS, nv_flag(84, False)),
    ("AT+CTRL=setPressureData,1013", PASS,
     Property("persist.vendor.pressure.standard_data", "1013")),
    ("AT+CTRL=rudaruro,open", PASS, File("/sys/class/velqari/rudaruro/ctrl", b"30")),
    ("AT+CTRL=rudaruro,send", PASS, File("/sys/class/velqari/rudaruro/ctrl", b"34")),
    ("AT+CTRL=rudaruro,close", PASS, File("/sys/class/velqari/rudaruro/ctrl", b"31")),
    ("AT+CTRL=rudaruro,OPEN", FAIL, File("/sys/class/velqari/rudaruro/ctrl", b"31")),
    # The label upload: the old image moves aside, a chunk makes the new
    # one, its digest confirms it.
    ("AT+CTRL=setElabel,start", PASS, File(ELABEL, None)),
    ("AT+CTRL=setElabel,0A 1B FF", PASS, File(ELABEL, LABEL_CHUNK)),
    ("AT+CTRL=setElabel,md5=" + hashlib.md5(LABEL_CHUNK).hexdigest(), PASS,
     File(ELABEL, LABEL_CHUNK)),
    ("AT+CTRL=wechat_key,1", PASS, None),
    ("AT+CTRL=vibrator_cali_f0", PASS, None),
    ("AT+CTRL=SYNC", PASS, None),
    # A known word without its item, and an unknown word, go to the test
    # application, which knows neither.
    ("AT+CTRL=led", FAIL, None),
    ("AT+CTRL=station_probe", FAIL, None),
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
        self.control_words()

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

    def control_words(self):
        for line, answer, readback in CONTROLS:
            with self.subTest(line):
                before = readback.snapshot() if isinstance(readback, Appended) else None
                self.assertEqual(self.ask(line, answer), answer)
                if readback is not None:
                    readback.check(self, before)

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


# --- the guide's tables: the README's rows, each checked against the tables
# above, which the phone answers ---

GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                     "README.md")
# Factory rows whose status is at 20, after their u32 value.
STATUS_AT_20 = {(0, 0), (0, 1), (0, 2)}
# Query lines of the table that the guide does not list: a misspelt word.
NOT_IN_GUIDE = {"AT+QUERY=batery,capacity"}


def guide_table(heading):
    """The body rows of the first table under `heading`, as lists of cells."""
    with open(GUIDE, encoding="utf-8") as f:
        lines = f.read().split("\n")
    rows = []
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("|"):
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        elif rows or line.startswith("#"):
            break
    return rows[2:]


def expand(text):
    """`{a,b}` stands for a, then b: every text the pattern stands for."""
    m = re.search(r"\{([^{}]*)\}", text)
    if m is None:
        return [text]
    return [t for alt in m.group(1).split(",")
            for t in expand(text[:m.start()] + alt + text[m.end():])]


def quoted(cell):
    """Every line a cell writes in backquotes, expanded."""
    return [line for code in re.findall(r"`([^`]*)`", cell) for line in expand(code)]


def numbers(text):
    """"1, 2", "3 to 6", "0/1 to 0/3" (the last part counts) as a list."""
    out = []
    for part in text.split(", "):
        first, _, last = part.partition(" to ")
        out += list(range(int(first), int(last) + 1)) if last else [int(first)]
    return out


def sub_commands(text):
    """"9/0 to 9/5, 13/9" as [(9, 0), ..., (9, 5), (13, 9)]."""
    subs = []
    for part in text.split(", "):
        first, _, last = part.partition(" to ")
        group, sub = (int(n) for n in first.split("/"))
        end = int(last.split("/")[1]) if last else sub
        subs += [(group, s) for s in range(sub, end + 1)]
    return subs


# The payload value a row's "step", "item", "id" or "record" names, by width.
SELECTOR_WIDTH = {"step": 2, "item": 2, "id": 1, "record": 1}


def guide_factory_rows():
    """Per guide row: its sub-commands, the payload values it is for (None:
    all; "other": those no sibling row names), reply lengths and statuses."""
    rows = []
    for cells in guide_table("### Diag factory commands (command 251)"):
        m = re.fullmatch(r"([\d/, to]+?)(?: (other )?(step|item|id|record)s?( [\d, to]+)?)?",
                         cells[0])
        subs = sub_commands(m.group(1))
        kind = m.group(3)
        values = "other" if m.group(2) else numbers(m.group(4).strip()) if kind else None
        lengths = [int(n) for n in cells[3].split(", ")]
        statuses = cells[4].split(", ")
        rows.append({"cell": cells[0], "subs": subs, "kind": kind, "values": values,
                     "lengths": lengths * len(subs) if len(lengths) == 1 else lengths,
                     "statuses": statuses * len(subs) if len(statuses) == 1 else statuses})
    return rows


def payload_value(payload, kind):
    return int.from_bytes(payload[:SELECTOR_WIDTH[kind]], "little")


def factory_status(row, with_app):
    group, sub = row[:2]
    body = row[-1] if with_app else row[4]
    at = 4 if (group, sub) in STATUS_AT_20 else 0
    return body[at] if len(body) > at else 0


# What the guide's status words say: (without, with the test application).
STATUS_WORDS = {"0": (0, 0), "1": (1, 1), "--app": (1, 0)}


class GuideTables(unittest.TestCase):
    """Every row of the guide's tables is one of the rows above and answers
    as the guide says; every row above is in the guide."""

    def test_diag_table(self):
        guide = guide_factory_rows()
        named = {}  # (group, sub) -> the payload values sibling rows name
        for g in guide:
            if isinstance(g["values"], list):
                for gs in g["subs"]:
                    named.setdefault(gs, set()).update(g["values"])
        listed = set()
        for g in guide:
            for gs, length, status in zip(g["subs"], g["lengths"], g["statuses"]):
                listed.add(gs)
                rows = [r for r in FACTORY if tuple(r[:2]) == gs]
                with self.subTest("%d/%d" % gs, row=g["cell"]):
                    if status == "not sent":
                        self.assertEqual(rows, [], "the table sends a row the guide calls unsafe")
                        continue
                    if g["values"] == "other":
                        rows = [r for r in rows
                                if payload_value(r[2], g["kind"]) not in named.get(gs, ())]
                    elif g["values"] is not None:
                        rows = [r for r in rows if payload_value(r[2], g["kind"]) in g["values"]]
                    rows = [r for r in rows if not isinstance(r, Setup)]
                    self.assertTrue(rows, "the guide's row is not in the table")
                    for r in rows:
                        self.assertEqual(r[3], length, r)
                        self.assertEqual((factory_status(r, False), factory_status(r, True)),
                                         STATUS_WORDS[status], r)
        self.assertEqual({tuple(r[:2]) for r in FACTORY} - listed, set(),
                         "rows the guide does not list")

    def test_query_words(self):
        marks = {"answered": lambda plain, app: plain != FAIL,
                 "fails": lambda plain, app: plain == FAIL and app == FAIL,
                 "test application": lambda plain, app: plain == FAIL and app != FAIL}
        listed = set()
        for mark, cell in guide_table("### Query words"):
            for word in quoted(cell):
                line = "AT+QUERY=" + word
                listed.add(line)
                rows = [r for r in QUERIES if r[0] == line]
                with self.subTest(line):
                    self.assertEqual(len(rows), 1, "the guide's line is not in the table")
                    self.assertTrue(marks[mark](rows[0][1], rows[0][-1]), mark)
        in_table = {r[0] for r in QUERIES if r[0].startswith("AT+QUERY=")}
        self.assertEqual(in_table - listed - NOT_IN_GUIDE, set(), "lines the guide does not list")

    def test_control_words(self):
        listed = set()
        for lines, answer, _stores, reads in guide_table("### Control words"):
            for word in quoted(lines):
                line = "AT+CTRL=" + word
                listed.add(line)
                rows = [r for r in CONTROLS if r[0] == line]
                with self.subTest(line):
                    self.assertEqual(len(rows), 1, "the guide's line is not in the table")
                    _, got, readback = rows[0]
                    self.assertEqual(got, PASS if answer == "pass" else FAIL)
                    # A failed word stores nothing: its check shows what stayed.
                    if readback is None or got == FAIL:
                        self.assertEqual(reads, "-")
                    else:
                        self.assertIn(readback.name, reads)
        in_table = {r[0] for r in CONTROLS}
        self.assertEqual(in_table - listed - {"AT+CTRL=led", "AT+CTRL=station_probe"}, set(),
                         "lines the guide does not list")


if __name__ == "__main__":
    if not station.inside_sandbox():
        sys.stderr.write("refusing to run outside sim/sandbox\n")
        sys.exit(2)
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    station.FACTORY_SIM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
