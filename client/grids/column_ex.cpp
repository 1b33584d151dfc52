#include "client/grids/column_ex.h"

#include "platform/data/field.h"

namespace kuv {

// Either change may change row heights: the grid lays out again.
void TColumnEx::SetContentFormat(const std::string& format) {
  contentFormat_ = format;
  Changed(true);
}

void TColumnEx::SetAutoHeight(bool value) {
  if (value == autoHeight_) return;
  autoHeight_ = value;
  Changed(true);
}

void TColumnEx::RestoreDefaults() {
  if (TField* field = Field(); field && field->Size() > kAutoHeightFieldSize) SetAutoHeight(true);
}

}  // namespace kuv
