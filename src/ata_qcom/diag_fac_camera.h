#pragma once
// Factory groups 18 and 19: camera and iris results, the camera
// applications, the dual-camera verification.
class drivernode;

// The driver-node object of the camera handlers; set once by
// getDriverNode(), read only after it.
extern drivernode* mDrivernode;
// Creates mDrivernode with its own configuration when it is still null
// (once, also when several diag threads ask at the same time); never freed.
// One a host set before is kept.
void getDriverNode();
// "/custom/VRCheck.txt" holds "ok" (any case).
bool readVRCheckFile();
