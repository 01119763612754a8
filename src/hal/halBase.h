#pragma once
// Base of the configured device classes: the configuration the object was
// built with and the object's own section. A derived constructor assigns
// `config` from conf->getPlatformConfig("<its section>") and reads its keys
// from it through the conf:: helpers.
#include <json/json.h>

#include "conf/interfaceConf.h"

class halBase {
 public:
  explicit halBase(interfaceConf* conf);
  virtual ~halBase();

  interfaceConf* conf;  // not owned; must outlive the object
  Json::Value config;   // the object's section with both overrides applied
};
