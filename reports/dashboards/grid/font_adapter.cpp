/*
 * Answers name and style queries from the borrowed font, or with an empty name and 0 when the
 * pointer is null.
 */
#include "reports/dashboards/grid/font_adapter.h"

#include "client/ui/font_data.h"

namespace kuv {

void TFontAdapter::GetName(IntfPtr<IString>& name) { name = StrToIString(font_ ? font_->Name : std::string()); }

int32_t TFontAdapter::GetStyle() { return font_ ? FontStyleBits(*font_) : 0; }

}  // namespace kuv
