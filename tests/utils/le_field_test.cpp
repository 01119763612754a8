/*
 * Decodes a fixed byte array at unaligned offsets and encodes the same values back, so FE FF FF FF
 * must read as -2 or 0xFFFFFFFE depending on the type.
 */
#include "le_field.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

TEST(LeField, FieldsAreLittleEndianAtAnyOffset) {
  const uint8_t bytes[] = {0xAA, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(le_load<uint16_t>(bytes + 1), 0x1234);
  EXPECT_EQ(le_load<uint32_t>(bytes + 3), 0xFFFFFFFEu);
  EXPECT_EQ(le_load<int32_t>(bytes + 3), -2);
  EXPECT_EQ(le_load<uint8_t>(bytes), 0xAA);

  uint8_t out[7] = {};
  le_store<uint16_t>(out + 1, 0x1234);
  le_store<int32_t>(out + 3, -2);
  EXPECT_EQ(0, memcmp(out + 1, bytes + 1, 6));
}

}  // namespace
