#pragma once
// Exported beside the power and battery commands: display, backlight and
// sleep nodes driven directly, for callers outside the library. They log to
// the Android log under the tag "Diag_Server_main".

// Blanks the display, turns the backlight off, drops the "mmi" wake lock and
// lets the kernel suspend; false at the first node that cannot be written.
bool setSysIdle();
// Framebuffer blanking of "/dev/graphics/fb0": power down (true) or unblank.
void mmi_fb_blank(bool blank);
// At most size - 1 bytes of the node into `buf`, NUL-terminated, a trailing
// line feed dropped; 0, or -1 when the node cannot be opened or read.
int getBattValue(const char* path, char* buf, int size);
