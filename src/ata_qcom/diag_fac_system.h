#pragma once
// Exported beside the system commands of factory group 0.

// The first byte of the dual-camera calibration flag file, or -1 when the
// file is missing or empty.
int check_camera_cali_flag();
// True when the secure-boot fuse register text is the blown value, compared
// whole and without regard to case (an empty or cut value is not).
bool qendiag_fuse_reg_blown(const char* text);
// True when "ro.boot.verifiedbootstate" is "green"; the state is logged.
bool qendiag_verified_boot();
