#pragma once
// Handlers of the query table, shared by the files that build and serve it.
// Each takes the table's factory-interface client and the dispatch argument,
// writes its answer into rtMsg and returns the verdict the reply rules use.
#include <functional>
#include <string>

#include "ata/ata_base.h"

namespace query_words {

// A table line's handler: `handler` bound to the table's client.
inline std::function<bool(ATParameter&)> withClient(factoryInterfaceUtils* u,
                                                    bool (*handler)(factoryInterfaceUtils&,
                                                                    ATParameter&)) {
  return [u, handler](ATParameter& p) { return handler(*u, p); };
}

// Words with an item (params[1]).
bool mode(factoryInterfaceUtils& u, ATParameter& p);
bool simIsOk(factoryInterfaceUtils& u, ATParameter& p);
bool wechatKeyInstall(factoryInterfaceUtils& u, ATParameter& p);
bool resfile(factoryInterfaceUtils& u, ATParameter& p);
bool battery(factoryInterfaceUtils& u, ATParameter& p);
bool mainboard(factoryInterfaceUtils& u, ATParameter& p);
bool sensor(factoryInterfaceUtils& u, ATParameter& p);
bool camera(factoryInterfaceUtils& u, ATParameter& p);
bool smartpa(factoryInterfaceUtils& u, ATParameter& p);
bool vibCal(factoryInterfaceUtils& u, ATParameter& p);

}  // namespace query_words
