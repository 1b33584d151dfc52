/*
 * Registers two methods that serve the legacy report list, one writing a row per report and the
 * other the help text of a single report. Both go through the same cached list, which is loaded by
 * whichever call comes first.
 */
#include "reports/methods/catalog_methods.h"

#include <memory>
#include <mutex>

#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "reports/methods/legacy_catalog.h"
#include "server/common/entry/method_registry.h"

namespace kuv {
namespace {

struct TLegacyCatalog {
  std::mutex Lock;
  std::unique_ptr<TRInfo> Info;
};

// A local static is built on the first call, and the language makes that safe between threads.
TLegacyCatalog& Catalog() {
  static TLegacyCatalog catalog;
  return catalog;
}

// The list, read on first use; the caller holds the lock.
const TRInfo& LoadedCatalog(TLegacyCatalog& catalog) {
  if (!catalog.Info) catalog.Info = std::make_unique<TRInfo>(LoadLegacyCatalog(ProgramFolder() + "appmap/"));
  return *catalog.Info;
}

void ListLegacy(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  TLegacyCatalog& catalog = Catalog();
  // Held until the rows are written, because info refers into the shared catalog.
  std::lock_guard hold(catalog.Lock);
  const TRInfo& info = LoadedCatalog(catalog);
  for (const ItemDef& item : info.Items) {
    out->NewRow();
    out->SetValue("id", item.Number);
    out->SetValue("Name", item.Name);
    out->SetValue("Desc", item.Description);
    out->SetValue("CategoryId", item.Category);
    out->SetValue("Library", item.Library);
    out->SetValue("Module", item.Module);
    out->SetValue("CategoryDesc", info.CategoryText(item.Category));
  }
}

void ReadLegacyHelp(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TLegacyCatalog& catalog = Catalog();
  std::lock_guard hold(catalog.Lock);
  // The pointer leads into the cached list, so it is used only while the lock is held.
  const ItemDef* item = LoadedCatalog(catalog).FindItem(in->Value("ReportId").ToInt());
  if (!item) throw Exception("Report not found in catalog");
  out->SetValue("HelpContent", item->Help);
}

}  // namespace

void StartCatalogMethods() {
  KuvRegisterMethod("Catalog.ListLegacy", ListLegacy);
  KuvRegisterMethod("Catalog.ReadLegacyHelp", ReadLegacyHelp);
}

}  // namespace kuv
