/*
 * Keeps one process-wide list of item factories, searched in order of registration to create an
 * item by type name.
 */
#include "reports/model/md_page_item_factory.h"

#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "reports/model/interfaced_object_list.h"

namespace kuv::Reports {

namespace {

std::vector<std::unique_ptr<TMDPageItemFactory>>& Factories() {
  // Built on first use, so factories can register during the static initialisation of other files.
  static std::vector<std::unique_ptr<TMDPageItemFactory>> factories;
  return factories;
}

}  // namespace

void RegisterPageItemFactory(std::unique_ptr<TMDPageItemFactory> factory) { Factories().push_back(std::move(factory)); }

IntfPtr<IMDPageItem> CreatePageItem(const std::string& typeName, TComponent& page) {
  // The first match wins, ignoring ASCII case, so a later factory with the same name is not
  // reached while the earlier one stays registered.
  for (const auto& factory : Factories())
    if (SameTextAscii(factory->GetElementName(), typeName)) return factory->CreateItem(page);
  throw Exception("Item type " + typeName + " not supported");
}

int PageItemFactoryCount() { return static_cast<int>(Factories().size()); }

const TMDPageItemFactory& PageItemFactory(int index) {
  if (index < 0 || index >= PageItemFactoryCount()) RaiseListIndexError(index);
  return *Factories()[static_cast<size_t>(index)];
}

void UnregisterPageItemFactory(const TMDPageItemFactory& factory) {
  // Erasing destroys the factory, so the caller's reference dangles afterwards, and later indexes
  // move down by one.
  std::erase_if(Factories(), [&](const auto& registered) { return registered.get() == &factory; });
}

void FreePageItemFactories() { Factories().clear(); }

}  // namespace kuv::Reports
