#pragma once
// The configuration suites' sections, written as JSON text.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

namespace conf_test {

// The value of `text`; a text that does not parse fails the calling test.
inline Json::Value parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

}  // namespace conf_test
