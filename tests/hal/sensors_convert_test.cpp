// The sensors 1.0 conversions between the HAL's C view and the interface types.
#include <gtest/gtest.h>
#include <string.h>

#include <sensors/convert.h>

namespace {

using namespace ::android::hardware::sensors::V1_0;
using namespace ::android::hardware::sensors::V1_0::implementation;

// Nearly every field has its own value, so one copied into the wrong place shows up in the
// comparisons.
TEST(SensorsConvert, SensorRoundTrip) {
  sensor_t src{};
  src.name = "vq260 Accelerometer";
  src.vendor = "Velqari";
  src.version = 3;
  src.handle = 11;
  src.type = SENSOR_TYPE_ACCELEROMETER;
  src.maxRange = 78.4f;
  src.resolution = 0.0024f;
  src.power = 0.15f;
  src.minDelay = 2500;
  src.fifoReservedEventCount = 300;
  src.fifoMaxEventCount = 3000;
  src.stringType = "android.sensor.accelerometer";
  src.requiredPermission = "";
  src.maxDelay = 1000000;
  src.flags = 2;

  SensorInfo info;
  convertFromSensor(src, &info);
  EXPECT_EQ(info.type, SensorType::ACCELEROMETER);
  EXPECT_EQ(info.name, "vq260 Accelerometer");
  // Left uninitialised, so the fields compared below have to come from the conversion.
  sensor_t back;
  convertToSensor(info, &back);
  EXPECT_STREQ(back.name, src.name);
  EXPECT_STREQ(back.vendor, src.vendor);
  EXPECT_STREQ(back.stringType, src.stringType);
  EXPECT_STREQ(back.requiredPermission, "");
  // Compares addresses, not text: the strings are borrowed, so the SensorInfo must outlive the
  // sensor_t and stay unchanged while it is in use.
  EXPECT_EQ(back.name, info.name.c_str());  // points into the SensorInfo
  EXPECT_EQ(back.version, src.version);
  EXPECT_EQ(back.handle, src.handle);
  EXPECT_EQ(back.type, src.type);
  EXPECT_EQ(back.maxRange, src.maxRange);
  EXPECT_EQ(back.resolution, src.resolution);
  EXPECT_EQ(back.power, src.power);
  EXPECT_EQ(back.minDelay, src.minDelay);
  EXPECT_EQ(back.fifoReservedEventCount, src.fifoReservedEventCount);
  EXPECT_EQ(back.fifoMaxEventCount, src.fifoMaxEventCount);
  EXPECT_EQ(back.maxDelay, src.maxDelay);
  EXPECT_EQ(back.flags, src.flags);
}

// Cleared as a whole, padding and unused payload included, because the round trip is compared byte
// by byte.
sensors_event_t event(int32_t type, int32_t handle) {
  sensors_event_t e;
  memset(&e, 0, sizeof(e));
  e.version = sizeof(e);
  e.sensor = handle;
  e.type = type;
  e.timestamp = 123456789012;
  return e;
}

// One event for each payload shape: vector with status, four floats, uncalibrated values with
// bias, 64-bit counter, single float, sixteen raw floats and metadata.
TEST(SensorsConvert, EventRoundTripByPayload) {
  std::vector<sensors_event_t> events;
  sensors_event_t acc = event(SENSOR_TYPE_ACCELEROMETER, 1);
  acc.acceleration = {0.5f, -9.8f, 0.25f, SENSOR_STATUS_ACCURACY_HIGH, {0, 0, 0}};
  events.push_back(acc);
  sensors_event_t rot = event(SENSOR_TYPE_GAME_ROTATION_VECTOR, 2);
  for (int i = 0; i < 4; ++i) rot.data[i] = 0.1f * (i + 1);
  events.push_back(rot);
  sensors_event_t uncal = event(SENSOR_TYPE_GYROSCOPE_UNCALIBRATED, 3);
  uncal.uncalibrated_gyro = {1, 2, 3, 0.1f, 0.2f, 0.3f};
  events.push_back(uncal);
  sensors_event_t steps = event(SENSOR_TYPE_STEP_COUNTER, 4);
  // Needs more than 32 bits, so a counter narrowed on the way would not compare equal.
  steps.u64.step_counter = 0x123456789ull;
  events.push_back(steps);
  sensors_event_t light = event(SENSOR_TYPE_LIGHT, 5);
  light.light = 312.5f;
  events.push_back(light);
  // A type number outside the standard constants; all sixteen data values must survive.
  sensors_event_t sar = event(33171005, 6);
  for (int i = 0; i < 16; ++i) sar.data[i] = static_cast<float>(i);
  events.push_back(sar);
  sensors_event_t meta = event(SENSOR_TYPE_META_DATA, 0);
  // The event's own sensor is 0, and the flushed sensor's handle, 7, travels in the payload.
  meta.meta_data = {META_DATA_FLUSH_COMPLETE, 7};
  events.push_back(meta);

  for (const sensors_event_t& src : events) {
    Event hidl;
    convertFromSensorEvent(src, &hidl);
    EXPECT_EQ(hidl.timestamp, src.timestamp);
    EXPECT_EQ(static_cast<int32_t>(hidl.sensorType), src.type);
    sensors_event_t back;
    convertToSensorEvent(hidl, &back);
    // The destination was not initialised, so the conversion has to set every byte, including the
    // version, the reserved fields and the payload this type does not use.
    EXPECT_EQ(memcmp(&back, &src, sizeof(src)), 0) << "type " << src.type;
  }

  Event hidl;
  convertFromSensorEvent(acc, &hidl);
  EXPECT_EQ(hidl.u.vec3.y, -9.8f);
  EXPECT_EQ(hidl.u.vec3.status, SensorStatus::ACCURACY_HIGH);
  convertFromSensorEvent(meta, &hidl);
  // The interface event has the handle at its top level, so 7 moves there from the payload. The
  // way back has to return it to the payload and set the sensor to 0, or the byte comparison above
  // would fail.
  EXPECT_EQ(hidl.sensorHandle, 7);  // the sensor the flush was for
  EXPECT_EQ(hidl.u.meta.what, MetaDataEventType::META_DATA_FLUSH_COMPLETE);
  convertFromSensorEvent(light, &hidl);
  EXPECT_EQ(hidl.u.scalar, 312.5f);
}

TEST(SensorsConvert, DirectReportMemoryAndRates) {
  SharedMemInfo in;
  in.type = SharedMemType::GRALLOC;
  in.size = 4096;
  sensors_direct_mem_t out{};
  EXPECT_TRUE(convertFromSharedMemInfo(in, &out));
  EXPECT_EQ(out.type, SENSOR_DIRECT_MEM_TYPE_GRALLOC);
  EXPECT_EQ(out.format, SENSOR_DIRECT_FMT_SENSORS_EVENT);
  EXPECT_EQ(out.size, 4096u);
  // Not a known memory type, so the conversion refuses it by returning false.
  in.type = static_cast<SharedMemType>(9);
  EXPECT_FALSE(convertFromSharedMemInfo(in, &out));
  // The type is valid again, so the next refusal can only come from the format.
  in.type = SharedMemType::ASHMEM;
  in.format = static_cast<SharedMemFormat>(0);
  EXPECT_FALSE(convertFromSharedMemInfo(in, &out));

  EXPECT_EQ(convertFromRateLevel(static_cast<int32_t>(RateLevel::STOP)), SENSOR_DIRECT_RATE_STOP);
  EXPECT_EQ(convertFromRateLevel(static_cast<int32_t>(RateLevel::VERY_FAST)),
            SENSOR_DIRECT_RATE_VERY_FAST);
  // One step beyond each end of the range from STOP to VERY_FAST; both give -1 and are not clamped
  // to the nearest rate.
  EXPECT_EQ(convertFromRateLevel(4), -1);
  EXPECT_EQ(convertFromRateLevel(-1), -1);
}

}  // namespace
