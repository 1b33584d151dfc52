/*
 * Copies a name between report styles and passes change notices to an optional handler.
 */
#include "reports/model/md_basic_style.h"

#include "platform/core/exception.h"

namespace kuv::Reports {

void TMDBasicStyle::Assign(TPersistent& source) {
  if (!GetName().empty()) return;
  auto* style = dynamic_cast<TMDBasicStyle*>(&source);
  if (!style) throw EInvalidCast();
  // Goes through the virtual SetName, so an override sees the new name.
  SetName(style->GetName());
}

void TMDBasicStyle::Changed() {
  if (OnChange) OnChange(*this);
}

}  // namespace kuv::Reports
