#pragma once
// The library's one logger. Levels: 2 debug, 3 info, 4 warning, 5 error.
// Lines go to the Android log with tag "factoryInterface_common" unless the
// property "persist.vendor.factory.log.level" is greater than the level.

// The tag of every line; the few probes that write to the Android log
// directly (no prefix, no threshold) use it too.
constexpr const char* kMmiLogTag = "factoryInterface_common";

void mmi_log_print(int level, unsigned long line, const char* file, const char* func,
                   const char* fmt, ...) __attribute__((format(printf, 5, 6)));

// A line under the name of the operation a helper works for, so that the
// log names the operation and not the helper.
#define MMI_LOG_AS(level, func, fmt, ...) \
  mmi_log_print(level, __LINE__, __FILE__, func, fmt, ##__VA_ARGS__)

#define MMI_LOGD(fmt, ...) MMI_LOG_AS(2, __FUNCTION__, fmt, ##__VA_ARGS__)
#define MMI_LOGI(fmt, ...) MMI_LOG_AS(3, __FUNCTION__, fmt, ##__VA_ARGS__)
#define MMI_LOGW(fmt, ...) MMI_LOG_AS(4, __FUNCTION__, fmt, ##__VA_ARGS__)
#define MMI_LOGE(fmt, ...) MMI_LOG_AS(5, __FUNCTION__, fmt, ##__VA_ARGS__)
