#pragma once
// The library's one logger. Levels: 2 debug, 3 info, 4 warning, 5 error.
// Lines go to the Android log with tag "factoryInterface_common" unless the
// property "persist.vendor.factory.log.level" is greater than the level.

// The tag of every line; the few probes that write to the Android log
// directly (no prefix, no threshold) use it too.
constexpr const char* kMmiLogTag = "factoryInterface_common";

void mmi_log_print(int level, unsigned long line, const char* file, const char* func,
                   const char* fmt, ...) __attribute__((format(printf, 5, 6)));

#define MMI_LOGD(fmt, ...) mmi_log_print(2, __LINE__, __FILE__, __FUNCTION__, fmt, ##__VA_ARGS__)
#define MMI_LOGI(fmt, ...) mmi_log_print(3, __LINE__, __FILE__, __FUNCTION__, fmt, ##__VA_ARGS__)
#define MMI_LOGW(fmt, ...) mmi_log_print(4, __LINE__, __FILE__, __FUNCTION__, fmt, ##__VA_ARGS__)
#define MMI_LOGE(fmt, ...) mmi_log_print(5, __LINE__, __FILE__, __FUNCTION__, fmt, ##__VA_ARGS__)
