#pragma once
// Host stand-in for liblog.
#include <android/log.h>
