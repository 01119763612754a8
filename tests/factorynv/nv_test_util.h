#pragma once
// A factory NV store built over a configuration given as JSON text.
#include <json/json.h>

#include <memory>
#include <string>

#include "conf/interfaceConf.h"
#include "factorynv/factoryNv.h"

namespace nvtest {

inline Json::Value parseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  return value;
}

// Owns the configuration the store reads its section from.
struct Store {
  explicit Store(const std::string& section) {
    conf.root = parseJson(R"({"factorynv": )" + section + "}");
    nv = std::make_unique<factoryNv>(&conf);
  }
  factoryNv* operator->() { return nv.get(); }
  interfaceConf conf;
  std::unique_ptr<factoryNv> nv;
};

}  // namespace nvtest
