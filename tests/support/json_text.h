#pragma once
// Configurations and sections written in the suites as JSON text.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

namespace test_json {

// The value of `text`; a text that does not parse fails the calling test.
inline Json::Value parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

}  // namespace test_json
