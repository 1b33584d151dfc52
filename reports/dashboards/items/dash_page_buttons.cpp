/*
 * Works out how the two page buttons look and which step a click asks for, from the record
 * position and the last mouse point. Press, Release and Track store the mouse state, and State and
 * StepAt read it through In, so the item has to report a mouse event before it asks for either.
 */
#include "reports/dashboards/items/dash_page_buttons.h"

#include "client/ui/nav_buttons.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

bool TDashPageButtons::AtFirst(const TkuvRecordset* records) { return !records || records->Current() <= 0; }

bool TDashPageButtons::AtLast(const TkuvRecordset* records) {
  // With a RecordCount of 0 the limit is -1, so a Current of 0 already counts as the last record.
  return !records || records->Current() >= records->RecordCount() - 1;
}

int32_t TDashPageButtons::State(const TRect& button, const TRect& hotArea, bool atEnd) const {
  if (atEnd) return nbsDisabled;
  if (down_ && In(button)) return nbsPressed;
  return In(hotArea) ? nbsHot : nbsNormal;
}

void TDashPageButtons::Press(TPoint at) {
  down_ = true;
  Track(at);
}

void TDashPageButtons::Release(TPoint at) {
  down_ = false;
  Track(at);
}

bool TDashPageButtons::Track(TPoint at) {
  const bool entered = !inside_;
  inside_ = true;
  at_ = at;
  return entered;
}

bool TDashPageButtons::In(const TRect& rect) const {
  return inside_ && at_.X >= rect.Left && at_.X < rect.Right && at_.Y >= rect.Top && at_.Y < rect.Bottom;
}

int32_t TDashPageButtons::StepAt(const TRect& prior, int32_t priorState, const TRect& next, int32_t nextState) const {
  if (In(prior) && priorState != nbsDisabled) return -1;
  if (In(next) && nextState != nbsDisabled) return 1;
  return 0;
}

}  // namespace kuv::Reports
