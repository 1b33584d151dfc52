#pragma once
// The text dump of a page list: paper, resources, header, footer and
// margins, then each page with its objects (kind, place in millimetres and
// text), one line each, Windows-1252 as stored.
#include <string>

#include "reports/rendering/pages/gm_page_list.h"

namespace kuv {

std::string DumpPageList(TGmPageList& list);

}  // namespace kuv
