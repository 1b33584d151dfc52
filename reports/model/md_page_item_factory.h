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

#include "platform/controls/win_control.h"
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

// A new item of the control class T, owned by the page control and placed
// in it: what the factories of control items create.
template <class T>
IntfPtr<IMDPageItem> CreateOwnedPageItem(TComponent& page) {
  T* control = page.Own(std::make_unique<T>());
  IMDPageItem* item = nullptr;
  control->GetInterface(IMDPageItem::IID, reinterpret_cast<void**>(&item));
  const IntfPtr<IMDPageItem> owned = IntfPtr<IMDPageItem>::Attach(item);
  control->SetParent(dynamic_cast<TWinControl*>(&page));
  return owned;
}

// Appends a factory; the registry owns it.
void RegisterPageItemFactory(std::unique_ptr<TMDPageItemFactory> factory);
// An item of the named kind in page; raises "Item type <name> not supported".
IntfPtr<IMDPageItem> CreatePageItem(const std::string& typeName, TComponent& page);
int PageItemFactoryCount();
// Raises "List index out of bounds (<index>)".
const TMDPageItemFactory& PageItemFactory(int index);
// Takes one factory out and frees it; nothing when it is not registered.
void UnregisterPageItemFactory(const TMDPageItemFactory& factory);
// Frees every factory (the library's unload).
void FreePageItemFactories();

}  // namespace kuv::Reports
