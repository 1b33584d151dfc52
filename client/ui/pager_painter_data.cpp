/*
 * Answers a painter's questions by reading the live pager and selector through the references
 * taken at construction, so nothing is cached and both must outlive the data object. The selector
 * variant inherits the pager's answers and adds the state and caption of one selector.
 */
#include "client/ui/pager_painter_data.h"

#include "client/ui/pager.h"

namespace kuv {

TColor TPagerPainterData::GetColor() { return pager_.Color(); }

void TPagerPainterData::GetOrientation(IntfPtr<IString>& orientation) {
  orientation = StrToIString(pager_.Vertical() ? "vertical" : "horizontal");
}

int32_t TPagerPainterData::GetTabsRight() { return pager_.TabsRight(); }

int32_t TPagerPainterData::GetHeaderHeight() { return pager_.HeaderHeight(); }

void TPagerPainterData::GetSelectedBounds(TRect& bounds) {
  bounds = pager_.SelectedSelector() ? pager_.SelectedSelector()->Bounds : pager_.ClientRect();
}

int32_t TPagerPainterData::GetIndent() { return pager_.Vertical() ? 10 : 0; }

bool TSelectorPainterData::IsPressed() { return selector_.Selected(); }

// Focus belongs to the pager, so its selectors all give the same answer; a painter needs IsPressed
// as well to mark just one.
bool TSelectorPainterData::IsFocused() { return pager_.Focused(); }

void TSelectorPainterData::GetCaption(IntfPtr<IString>& caption) { caption = StrToIString(selector_.Caption()); }

}  // namespace kuv
