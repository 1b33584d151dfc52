#include "reports/model/model_start.h"

#include "reports/model/md_body_table_factory.h"

namespace kuv::Reports {

void StartDocumentModel() { RegisterPageItemFactory(std::make_unique<TMDBodyTableFactory>()); }

void StopDocumentModel() { FreePageItemFactories(); }

}  // namespace kuv::Reports
