/*
 * Keeps the configuration pointer; config stays a JSON null until a derived constructor assigns
 * it.
 */
#include "hal/halBase.h"

halBase::halBase(interfaceConf* conf) : conf(conf) {}

halBase::~halBase() {}
