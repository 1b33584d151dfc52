// The plug-in's start: the factory's class, the standard link list and the
// provider table, in that order, before the loading program asks anything.
#include "plugins/stdplugin/provider_table.h"
#include "plugins/stdplugin/sp_factory.h"
#include "plugins/stdplugin/standard_links.h"
#include "server/common/objects/module_class.h"

namespace {

const bool started = [] {
  kuv::RegisterModuleClass(kuv::CLASS_SPFactory, &kuv::COMClassOf<kuv::TSPFactory>);
  kuv::StandardLinks();
  kuv::RegisterStandardProviders();
  return true;
}();

}  // namespace
