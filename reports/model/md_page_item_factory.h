#pragma once
// Page-item factories: one per kind of page item, registered by element
// name in a process-wide list. The library's start routine fills the list
// before any worker thread runs; afterwards it is only read, so it takes no
// lock. Lookups walk it in registration order, comparing element names
// ignoring ASCII case; a factory registered under a name already present
// is never found.
#include <cstdint>
#include <memory>
#include <string>

#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

class TMDPageItemFactory {
 public:
  virtual ~TMDPageItemFactory() = default;
  virtual std::string GetGroupName() const = 0;
  virtual uint8_t GetKind() const = 0;
  virtual std::string GetElementName() const = 0;
  virtual std::string GetCaption() const = 0;
  // A new item inside the page: the page owns it (and parents it, for
  // controls).
  virtual IntfPtr<IMDPageItem> CreateItem(TComponent& page) = 0;
};

// Appends a factory; the registry owns it.
void RegisterPageItemFactory(std::unique_ptr<TMDPageItemFactory> factory);
// An item of the named kind in page; raises "Item type <name> not supported".
IntfPtr<IMDPageItem> CreatePageItem(const std::string& typeName, TComponent& page);
int PageItemFactoryCount();
// Raises "List index out of bounds (<index>)".
const TMDPageItemFactory& PageItemFactory(int index);
// Frees every factory (the library's unload).
void FreePageItemFactories();

}  // namespace kuv::Reports
