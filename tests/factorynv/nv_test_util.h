#pragma once
// A factory NV store built over a configuration given as JSON text.
#include <json/json.h>

#include <memory>
#include <string>

#include "conf/interfaceConf.h"
#include "factorynv/factoryNv.h"
#include "support/json_text.h"

namespace nvtest {

// Owns the configuration the store reads its section from.
struct Store {
  explicit Store(const std::string& section) {
    conf.root = test_json::parse(R"({"factorynv": )" + section + "}");
    nv = std::make_unique<factoryNv>(&conf);
  }
  factoryNv* operator->() { return nv.get(); }
  interfaceConf conf;
  std::unique_ptr<factoryNv> nv;
};

}  // namespace nvtest
