#pragma once
// Reading keys of a configuration section without exceptions: jsoncpp throws
// on member access of a non-object and on asString() of an object, and a
// configuration file is outside input. Every reader of a section goes
// through these; callers log "<key> config err." themselves, or let
// readTexts() do it for a list of text keys.
#include <json/json.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace conf {

// The member `key` of an object section; nullptr when the section is not an
// object or has no such member (a null member counts as absent).
const Json::Value* member(const Json::Value& section, const std::string& key);
// A string member; numbers and booleans read as their text; absent for
// missing, null, arrays, objects, or a non-object section.
std::optional<std::string> text(const Json::Value& section, const std::string& key);
// An integer member (JSON integer, or a real with an integral value, or a
// decimal/0x text); absent otherwise or when it does not fit in long.
std::optional<long> number(const Json::Value& section, const std::string& key);
// A boolean member (JSON bool, or the numbers 0/1, or "true"/"false" texts);
// absent otherwise.
std::optional<bool> boolean(const Json::Value& section, const std::string& key);
// An array or object member; nullptr otherwise.
const Json::Value* array(const Json::Value& section, const std::string& key);
const Json::Value* object(const Json::Value& section, const std::string& key);

// One text key of a section and the field it fills.
struct textKey {
  const char* key;
  std::string* field;
};
// Reads the keys in list order through text(); a key that is absent logs
// "<key> config err." at level 5 under the caller's function name `func`
// and leaves its field as it was.
void readTexts(const Json::Value& section, std::initializer_list<textKey> keys, const char* func);

}  // namespace conf
