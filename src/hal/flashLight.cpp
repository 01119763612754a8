/*
 * Turns the camera flash LEDs on and off through files named in the configuration. The constructor
 * loads five nodes, both LED operations pick a node and its switch and pass them to ctrFlash, and
 * the destructor frees the nodes.
 */
#include "hal/flashLight.h"

#include "utils/mmi_log.h"

flashLight::flashLight(interfaceConf* conf) : halBase(conf) {
  MMI_LOGI("init flashLight");
  config = conf->getPlatformConfig("flashLight");
  // Needs config assigned above, because initFlashConfig reads each key from it.
  cold = initFlashConfig("cold");
  hot = initFlashConfig("hot");
  switch_node = initFlashConfig("switch");
  front = initFlashConfig("front");
  frontSwitch = initFlashConfig("frontSwitch");
}

flashLight::~flashLight() {
  delete hot;
  delete cold;
  delete switch_node;
  delete front;
  delete frontSwitch;
}

bool flashLight::opt_front_flashLight(bool on, bool) { return ctrFlash(front, frontSwitch, on); }

bool flashLight::opt_back_flashLight(bool on, bool useCold) {
  return ctrFlash(useCold ? cold : hot, switch_node, on);
}

bool flashLight::ctrFlash(flash_node* node, flash_node* switchNode, bool on) {
  return switchLedNode(node, switchNode, on, __FUNCTION__);
}

flash_node* flashLight::initFlashConfig(std::string key) {
  flash_node* node = new flash_node;
  readLedNode(config, key, *node, __FUNCTION__);
  return node;
}
