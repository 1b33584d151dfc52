/*
 * Lays out caption-and-value items in lines over a grid of columns and shows long values in a hint
 * window as the mouse moves or clicks. ArrangeItems works in two passes: MeasureSizes writes the
 * sizes into LabelSize and Position, then, with the widest caption known, MakeGrid, PlaceItem and
 * AdvanceCursor turn them into places. Measuring has to come first each time, because placing
 * widens those same fields. Changes to items, styles or bounds lead to AdjustSize, which arranges
 * again and, with automatic height, resizes the control.
 */
#include "reports/model/md_column_flow_layout.h"

#include <algorithm>

#include "platform/values/date_time.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/md_round.h"

namespace kuv::Reports {

namespace {

// Characters a value of a type takes; money and decimals measure as floats.
int32_t ValueCharacters(const TExprInfo& info) {
  switch (info.DataType) {
    case ftString: return info.Size;
    case ftInteger: return 13;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return 15;
    case ftDate:
    case ftTime:
    case ftDateTime: return static_cast<int32_t>(DateTimeSettings().ShortDateFormat.size());
    // Blobs, memos and Booleans end here; MeasureItem gives the first two a fixed width instead,
    // while a Boolean value stays 0 wide.
    default: return 0;
  }
}

bool IsSet(TMD3Bool side) { return side == vlTrue; }

}  // namespace

TMDColumnFlowLayout::TMDColumnFlowLayout() : TMDPageFlowLayout(std::make_unique<TMDColumnFlowLayoutList>()) {
  hintWindow_ = Own(std::make_unique<THTMLHintWindow>());
  hintWindow_->SetColor(clInfoBk);
  hintTimer_ = Own(std::make_unique<TTimer>());
  hintTimer_->SetEnabled(false);
  hintTimer_->SetInterval(500);
  // HideValueHint stops the timer itself once the mouse is off the selected item; until then the
  // timer stays enabled and the check repeats.
  hintTimer_->OnTimer = [this](TTimer*) { HideValueHint(); };
}

TMDColumnFlowLayout::~TMDColumnFlowLayout() { Destroying(); }

void TMDColumnFlowLayout::SetCaptionAbove(bool value) {
  if (value == captionAbove_) return;
  captionAbove_ = value;
  Changed();
}

void TMDColumnFlowLayout::Changed() {
  if (Loading()) return;
  TMDPageFlowLayout::Changed();
  AdjustSize();
  Invalidate();
}

void TMDColumnFlowLayout::StylesChanged() {
  AdjustSize();
  Invalidate();
}

void TMDColumnFlowLayout::BoundsChanged() {
  TMDPageFlowLayout::BoundsChanged();
  AdjustSize();
}

void TMDColumnFlowLayout::AdjustSize() {
  if (Loading()) return;
  TRect rect{0, 0, Width(), Height()};
  ArrangeItems(nullptr, rect);
  // The arranged height follows from the width and the items, not from the old height, so
  // arranging again at the new height changes nothing more. An empty flow keeps its height, since
  // ArrangeItems leaves rect alone.
  if (autoHeight_ && rect.Height() != Height()) TControl::SetBounds(Left(), Top(), Width(), rect.Height());
}

void TMDColumnFlowLayout::ArrangeInClient(const TMDConditionEvaluator* evaluator) {
  TRect rect = ClientRect();
  // The bottom written to this local rect is dropped, so the control keeps its size here.
  ArrangeItems(evaluator, rect);
}

TPoint TMDColumnFlowLayout::MeasureItem(TMDColumnFlowLayoutItem& item, bool caption,
                                        const TMDConditionEvaluator* evaluator) {
  TCanvas canvas(&SharedMeasureDC());
  ApplyItemStyle(canvas, evaluator, caption ? skCaption : skData, item);
  // The 10 extra pixels leave room for the colon that PaintItem appends to the caption.
  if (caption) return {canvas.TextWidth(item.GetCaption()) + 10, canvas.TextHeight(item.GetCaption())};
  // Items mostly share a data style: its character sizes are measured once.
  if (valueMetrics_.DC != canvas.Handle() || !(valueMetrics_.Font == canvas.Font))
    valueMetrics_ = {canvas.Handle(), canvas.Font, canvas.TextWidth("A"), canvas.TextWidth("0"), canvas.TextHeight("Ag")};
  const TExprInfo info = item.GetExprInfo();
  const int32_t characters = ValueCharacters(info);
  int32_t width = 0;
  if (info.DataType == ftBlob || info.DataType == ftMemo)
    width = 400;
  else
    width = characters * (info.DataType == ftString ? valueMetrics_.LetterWidth : valueMetrics_.DigitWidth);
  // For example, a 60 pixel value at 50 percent gives 60 x 51 / 100 = 30.6, rounded to 31.
  // MeasureSizes replaces this width with a share of the client width.
  if (item.WidthPercent() > 0) width = MDRound(width * (item.WidthPercent() + 1) / 100.0);
  return {width, valueMetrics_.LineHeight + 4};
}

int32_t TMDColumnFlowLayout::MeasureSizes(const TMDConditionEvaluator* evaluator, const TRect& rect) {
  int32_t maxCaption = 0;
  TMDColumnFlowLayoutList& items = FlowItems();
  for (int i = 0; i < items.Count(); ++i) {
    TMDColumnFlowLayoutItem& item = *items.FlowItem(i);
    int32_t captionHeight = 0;
    if (item.ShowCaption()) {
      const TPoint size = MeasureItem(item, true, evaluator);
      const int32_t width = std::min(size.X, rect.Width());
      maxCaption = std::max(maxCaption, width);
      item.LabelSize[0] = width;
      item.LabelSize[1] = size.Y;
      captionHeight = size.Y;
    } else {
      // PlaceItem still widens this to the widest caption in the first column, so values without a
      // caption line up with the others.
      item.LabelSize[0] = 0;
    }
    TPoint value = MeasureItem(item, false, evaluator);
    if (captionAbove_) value.Y += captionHeight;
    // The integer division drops the fraction: 33 percent of 650 gives 214.
    if (item.WidthPercent() > 0) value.X = ClientRect().Width() * item.WidthPercent() / 100;
    // From here captionHeight serves as the least height of the item. A set height of 40 raises a
    // 17 pixel value to 40, but one of 10 leaves it at 17.
    if (item.HeightItem() > 0) captionHeight = item.HeightItem();
    item.Position[2] = std::min(value.X, rect.Width());
    item.Position[3] = std::max(captionHeight, value.Y);
  }
  return maxCaption;
}

TMDColumnFlowLayout::TGrid TMDColumnFlowLayout::MakeGrid(const TRect& rect, int32_t maxCaption) const {
  TGrid grid;
  TMDBorderStyle& border = BorderStyle();
  const int32_t columns = rect.Width() / kColumnWidth;
  // A rect narrower than one column still gets one stop, which the write to back() below depends
  // on.
  grid.Stops.resize(static_cast<size_t>(std::max(columns, 1)));
  if (columns > 0) {
    grid.Stops[0] = rect.Left + maxCaption + (IsSet(border.GetBorderLeft()) ? 2 : 0);
    for (size_t k = 1; k < grid.Stops.size(); ++k) grid.Stops[k] = grid.Stops[k - 1] + kColumnWidth;
  }
  // The right edge replaces the last regular stop: 650 pixels with a 34 pixel caption and no
  // borders give 34, 234 and 650. It lies beyond Limit, so AdvanceCursor finds a stop to the right
  // of whatever PlaceItem has placed.
  grid.Stops.back() = rect.Right - (IsSet(border.GetBorderRight()) ? 2 : 0);
  grid.Limit = rect.Right - (IsSet(border.GetBorderRight()) ? 5 : 3);
  grid.FirstLeft = rect.Left + (IsSet(border.GetBorderLeft()) ? 5 : 3);
  grid.MaxCaption = maxCaption;
  return grid;
}

void TMDColumnFlowLayout::NewLine(TCursor& cursor, bool spacing) {
  cursor.Y += cursor.LineHeight + (spacing ? LineSpacing : 0);
  cursor.Column = 0;
  cursor.LineHeight = 0;
}

void TMDColumnFlowLayout::PlaceItem(TMDColumnFlowLayoutItem& item, const TGrid& grid, TCursor& cursor) {
  int32_t width = item.Position[2];
  // Runs at most twice: a retry follows NewLine, which resets the column to 0, and there an item
  // that is too wide is cut instead of moved.
  for (;;) {
    if (captionAbove_) width = std::max(width, item.LabelSize[0]);
    int32_t left = 0;
    if (cursor.Column == 0) {
      left = grid.FirstLeft;
      if (!captionAbove_) {
        // The values of the first column line up at the widest caption.
        width += grid.MaxCaption - item.LabelSize[0];
        item.LabelSize[0] = grid.MaxCaption;
      }
    } else {
      // Column 0 starts at FirstLeft, so column n starts at stop n - 1.
      left = grid.Stops[static_cast<size_t>(cursor.Column - 1)];
    }
    if (left + width > grid.Limit) {
      if (cursor.Column > 0) {
        NewLine(cursor, true);
        continue;
      }
      width = grid.Limit - left;
    }
    item.Position[0] = left;
    item.Position[1] = cursor.Y;
    item.Position[2] = width;
    return;
  }
}

void TMDColumnFlowLayout::AdvanceCursor(TMDColumnFlowLayoutItem& item, const TGrid& grid, TCursor& cursor) {
  cursor.LineHeight = std::max(cursor.LineHeight, item.Position[3]);
  const int32_t right = item.Position[0] + item.Position[2];
  const int32_t columns = static_cast<int32_t>(grid.Stops.size());
  int32_t next = columns;
  for (int32_t k = 0; k < columns; ++k)
    if (grid.Stops[static_cast<size_t>(k)] > right) {
      // With stops 34, 234 and 650, an item ending at 115 gives 2, so the next one starts at 234.
      // One ending at 346 gives 3, the number of stops, and the line is full.
      next = k + 1;
      break;
    }
  cursor.Column = next;
  if (cursor.Column >= columns || item.LineBreakAfter()) NewLine(cursor, true);
}

void TMDColumnFlowLayout::ArrangeItems(const TMDConditionEvaluator* evaluator, TRect& rect) {
  if (Loading()) return;
  const int32_t maxCaption = MeasureSizes(evaluator, rect);
  // Besides rect, the content height and the scroll flag keep their former values when there are
  // no items.
  if (FlowItems().Count() == 0) return;
  const TGrid grid = MakeGrid(rect, maxCaption);
  TMDBorderStyle& border = BorderStyle();
  TCursor cursor;
  cursor.Y = rect.Top + (IsSet(border.GetBorderTop()) ? 1 : 0);
  int32_t bottom = 0;
  TMDGroupLayoutList& groups = Groups();
  for (int g = 0; g < groups.Count(); ++g) {
    auto& group = static_cast<TMDLayoutGroupItem&>(*groups.Group(g));
    group.Top = cursor.Y;
    group.Left = rect.Left;
    group.Width = rect.Width();
    if (!group.Caption.empty()) cursor.Y += GroupBandHeight(g);
    TMDDataItemList& members = group.DataItems();
    for (int i = 0; i < members.Count(); ++i) {
      auto* item = dynamic_cast<TMDColumnFlowLayoutItem*>(members.Item(i));
      if (!item) continue;
      // The box covers caption and value. This adds up correctly only because MeasureSizes has
      // just reset both numbers; otherwise the width would grow with each arrangement.
      if (!captionAbove_) item->Position[2] += item->LabelSize[0];
      PlaceItem(*item, grid, cursor);
      // Taken from the items and not from the cursor, which may already include the spacing of a
      // line that never followed: four single-item lines of 17 end at 71, while the cursor stands
      // at 72.
      bottom = std::max(bottom, item->Position[1] + item->Position[3]);
      AdvanceCursor(*item, grid, cursor);
    }
    if (cursor.Column > 0) NewLine(cursor, false);
    group.Height = cursor.Y - group.Top;
  }
  if (bottom == 0) bottom = 20;
  contentHeight_ = bottom - rect.Top;
  // The flag rises 15 pixels before the content fills the height, and stays off with automatic
  // height.
  SetScrollFlag(contentHeight_ + 15 >= rect.Height() && !autoHeight_);
  rect.Bottom = rect.Top + contentHeight_ + 3 + (IsSet(border.GetBorderBottom()) ? 1 : 0);
}

void TMDColumnFlowLayout::ShowValueHint(TMDColumnFlowLayoutItem* item, TPoint screenPoint) {
  if (!item) {
    hintWindow_->SetVisible(false);
    return;
  }
  const int32_t type = item->GetExprInfo().DataType;
  if (type != ftBlob && type != ftMemo) return;
  hintTimer_->SetEnabled(false);
  std::string text = GetItemText(*item);
  // The search resumes after the four inserted characters, and line feeds stay in the text.
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 4)) text.replace(at, 1, "<BR>");
  if (text.empty()) return;
  hintWindow_->Show(screenPoint.X, screenPoint.Y, text);
  hintTimer_->SetEnabled(true);
}

void TMDColumnFlowLayout::HideValueHint() {
  if (TMDLayoutItem* selected = GetSelectedItem()) {
    const TRect box = ItemBox(*selected);
    const TPoint mouse = lastMouse_;
    // Keeps the hint while the mouse is over the selected item. The right and bottom edges count
    // as outside, as does the initial position of -1, -1 for items within the client area.
    if (mouse.X >= box.Left && mouse.X < box.Right && mouse.Y >= box.Top && mouse.Y < box.Bottom) return;
  }
  hintWindow_->SetVisible(false);
  hintTimer_->SetEnabled(false);
}

TRect TMDColumnFlowLayout::ItemBox(const TMDLayoutItem& item) const {
  return {item.Position[0], item.Position[1], item.Position[0] + item.Position[2], item.Position[1] + item.Position[3]};
}

void TMDColumnFlowLayout::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDPageFlowLayout::MouseDown(button, shift, x, y);
  auto* item = dynamic_cast<TMDColumnFlowLayoutItem*>(GetSelectedItem());
  // The item under the mouse counts only when no column flow item is selected.
  if (!item) item = static_cast<TMDColumnFlowLayoutItem*>(ItemAt(x, y));
  ShowValueHint(item, ClientToScreen({x, y}));
}

void TMDColumnFlowLayout::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TMDPageFlowLayout::MouseMove(shift, x, y);
  lastMouse_ = {x, y};
  auto* item = static_cast<TMDColumnFlowLayoutItem*>(ItemAt(x, y));
  // Acts only when the item under the mouse changes, so moving within one item does not show the
  // hint again.
  if (item != hoverItem_) {
    hoverItem_ = item;
    ShowValueHint(item, ClientToScreen({x, y}));
  }
}

void TMDColumnFlowLayout::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS:
    // The highlight and the focus frame depend on Focused(), so both focus changes need a repaint.
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_MOUSELEAVE:
      if (GetSelectedItem()) Invalidate();
      break;
    default: break;
  }
  TMDPageFlowLayout::WndProc(message);
}

}  // namespace kuv::Reports
