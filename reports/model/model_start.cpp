/*
 * Registers one page factory and one body-table factory at start; at stop the UI registries are
 * freed before the page-item factories.
 */
#include "reports/model/model_start.h"

#include "reports/model/md_body_table_factory.h"
#include "reports/model/md_sub_page_layout.h"
#include "reports/model/md_ui_registry.h"

namespace kuv::Reports {

void StartDocumentModel() {
  RegisterPageItemFactory(std::make_unique<TMDPageFactory>());
  RegisterPageItemFactory(std::make_unique<TMDBodyTableFactory>());
}

void StopDocumentModel() {
  FreeUIRegistries();
  FreePageItemFactories();
}

}  // namespace kuv::Reports
