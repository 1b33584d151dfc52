/*
 * Answers questions about one link and its bar's font from their current state, keeping no copy.
 * Without a link the flags about it are false and its text is empty, while list mode and font
 * answers still come from the bar.
 */
#include "client/ui/link_data.h"

#include "client/ui/link_list.h"

namespace kuv {

bool TLinkData::IsPressed() { return link_ && bar_.IsLinkPressed(link_); }

bool TLinkData::IsFocused() { return link_ && bar_.Focused() && bar_.FocusedLink() == link_; }

bool TLinkData::GetFirstVisible() { return link_ && link_->FirstVisible; }

bool TLinkData::IsSeparator() { return link_ && link_->IsSeparator(); }

void TLinkData::GetText(IntfPtr<IString>& text) { text = StrToIString(link_ ? link_->DisplayCaption() : std::string()); }

// Without the test of link_, a null link would equal a null HotLink.
bool TLinkData::IsHot() { return link_ && bar_.HotLink() == link_; }

bool TLinkData::IsListMode() { return bar_.List(); }

int32_t TLinkData::GetImageRect(TRect& rect) {
  rect = {};
  if (!link_) return 0;
  // The image list wins over the link's own bitmap. A 16-pixel-wide list gives Left = 16 + 4 = 20.
  if (link_->ImageIndex() >= 0 && bar_.ImageList())
    rect.Left = bar_.ImageList()->Width() + 4;
  else if (link_->HasImage())
    rect.Left = link_->ImageWidth() + 4;
  return rect.Left;
}

void TLinkData::GetName(IntfPtr<IString>& name) { name = StrToIString(bar_.Font().Name); }

int32_t TLinkData::GetSize() { return bar_.Font().Points; }

int32_t TLinkData::GetStyle() {
  const TCanvasFont& font = bar_.Font();
  // The styles combine as bits: bold and underline give 1 | 4 = 5.
  return (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) | (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0);
}

TColor TLinkData::GetColour() { return bar_.Font().Color; }

}  // namespace kuv
