#pragma once
// "reports.RenderHTMLTemplate": the finished pages of an HTML template
// document of the catalogue (GUID), one output row (HTML) per result row.
// PARAMS rows ("name=value" in ITEM) become equality filters; the document
// is rendered by "KUVREPORTS.REPORTS.PROCESS" as the caller, and the pages
// are made from its DATA.
#include <string>

#include "dimmod/md_prompt.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::Reports {

// The filter of one PARAMS item: the text before the first "=" is the
// name, the rest the one value, the operator "equal to"; an item without
// "=" has an empty name and the whole text as its value.
void AddParameterFilter(MDModel::TMDSimpleFilterList& filters, const std::string& item);

void RenderHTMLTemplate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv::Reports
