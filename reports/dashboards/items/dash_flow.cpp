/*
 * Displays data items in a column flow on a dashboard, reading texts and images from the current
 * row of a recordset it is given. Each paint first lays the items out, shifted by the scroll bar's
 * position, and does so a second time if the scroll flag has flipped. A drag near the upper or
 * lower edge starts a timer that moves the scroll bar. Any change of the bar, by timer or by hand,
 * comes back through ScrollBarChanged, which lays the items out again and asks for a repaint.
 */
#include "reports/dashboards/items/dash_flow.h"

#include <algorithm>

#include "platform/controls/timer.h"
#include "platform/core/exception.h"
#include "platform/graphics/screen.h"
#include "platform/values/date_time.h"
#include "platform/values/display_locale.h"
#include "reports/dashboards/grid/graphic_scroll_bar.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

constexpr int32_t kGroupCaptionDrop = 8;
constexpr uint8_t kItemFrameAlpha = 60;
constexpr uint8_t kGroupLineAlpha = 100;

// A negative size counts as empty, and a short read cuts the string to the bytes really received.
// The stream is rewound first, so its position on entry does not matter, but it is left at the end
// of the read.
std::string ReadAll(TStream& stream) {
  std::string bytes(static_cast<size_t>(std::max<int64_t>(stream.GetSize(), 0)), '\0');
  stream.Seek(0, SeekOrigin::Begin);
  bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
  return bytes;
}

TPath RectanglePath(const TRect& rect) {
  TPath path;
  path.MoveTo(rect.Left, rect.Top).LineTo(rect.Right, rect.Top).LineTo(rect.Right, rect.Bottom).LineTo(rect.Left, rect.Bottom).Close();
  return path;
}

// A given format decides alone; withTime matters only when there is none.
std::string FormatDate(const Variant& value, const std::string& format, bool withTime) {
  if (!format.empty()) return FormatDateTime(format, value.ToDate());
  return withTime ? DateTimeToStr(value.ToDate()) : DateToStr(value.ToDate());
}

}  // namespace

TMDODashFlow::TMDODashFlow() : scrollBar_(std::make_unique<TGraphicScrollBar>()) {
  AddRef();  // the flow's own reference: interfaces handed out never free it
  SetTabStop(true);
  SetFocusFrame(true);
  SetCaptionAbove(true);
  GetStyle(skCaption).SetFontBold(vlNone);
  scrollBar_->SetVisible(false);
  scrollBar_->SetWidth(Screen().ScrollBarWidth);
  scrollBar_->SetContainer(this);
  scrollBar_->OnChange = [this](TGraphicScrollBar*) { ScrollBarChanged(); };
  dragTimer_ = Own(std::make_unique<TTimer>());
  dragTimer_->SetEnabled(false);
  dragTimer_->SetInterval(kDragScrollInterval);
  dragTimer_->OnTimer = [this](TTimer*) { DragScrollTick(); };
}

TMDODashFlow::~TMDODashFlow() {
  Destroying();
  scrollBar_.reset();
}

int32_t TMDODashFlow::QueryInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDODashFlow, IBackgroundOwner>(this, iid, obj) == S_OK) return S_OK;
  return TMDColumnFlowLayout::QueryInterface(iid, obj);
}

void TMDODashFlow::SetRecordset(TkuvRecordset* recordset) {
  // Only the pointer is kept, so the recordset must stay alive until it is replaced, by null if
  // need be. With null, texts are empty and there are no images.
  recordset_ = recordset;
  if (recordset_) recordset_->SetEagerBlobs(true);
  Invalidate();
}

// Values

std::string TMDODashFlow::GetDisplayText(TMDColumnFlowLayoutItem& item) {
  if (!recordset_ || !recordset_->Schema() || recordset_->RecordCount() == 0) return {};
  const std::string field = item.GetResultFieldName();
  const int32_t type = item.GetExprInfo().DataType;
  // Memos are read through a blob stream and leave before the null check; no stream means an empty
  // text.
  if (type == ftMemo) {
    const std::unique_ptr<TkuvBlobStream> stream = recordset_->GetBlobStream(field, TkuvBlobStream::kModeRead);
    return stream ? ReadAll(*stream) : std::string();
  }
  // A null shows nothing, rather than a zero or a failed paint.
  const int32_t position = recordset_->FieldIndex(field);
  // A position below zero skips just the null check; the value is still asked for by name.
  if (position >= 0 && recordset_->IsNull(position)) return {};
  const Variant value = recordset_->GetValue(field);
  const std::string format = item.GetDisplayFormat();
  switch (type) {
    case ftInteger:
    case ftFloat: return ShownNumber(format, value.ToDouble());
    case ftDate: return FormatDate(value, format, false);
    case ftDateTime: return FormatDate(value, format, true);
    default: return value.ToString();
  }
}

std::unique_ptr<TStream> TMDODashFlow::GetImageStream(TMDColumnFlowLayoutItem& item) {
  // Another data type or an empty recordset is no error and gives null; only a failure while
  // fetching the blob raises.
  if (item.GetExprInfo().DataType != ftBlob || !recordset_ || recordset_->RecordCount() == 0) return nullptr;
  try {
    return recordset_->GetBlobStream(item.GetResultFieldName(), TkuvBlobStream::kModeRead);
  } catch (const std::exception&) {
    throw Exception("TMDODashFlow: Não foi possível carregar o Stream");
  }
}

std::string TMDODashFlow::GetItemStream(TMDColumnFlowLayoutItem& item) {
  const std::unique_ptr<TStream> stream = GetImageStream(item);
  return stream ? ReadAll(*stream) : std::string();
}

// Page

TMDPageLayout* TMDODashFlow::GetPage() {
  // The search starts at the parent and goes outwards, so the nearest enclosing page wins.
  for (TControl* control = GetLogicalParent(this); control; control = GetLogicalParent(control))
    if (auto* page = dynamic_cast<TMDPageLayout*>(control)) return page;
  return nullptr;
}

void TMDODashFlow::SelectInPage() {
  const IntfPtr<IMDDataArea> area = ComponentAs<IMDDataArea>(Parent());
  TMDPageLayout* page = area ? GetPage() : nullptr;
  // Outside a data area or a page, the base class makes the selection.
  if (!page) return TMDColumnFlowLayout::SelectInPage();
  page->SelectPageItemChain(*page, area.get(), 0);
}

// Scrolling

int32_t TMDODashFlow::ScrollStep() { return std::max(Screen().Height / 60, 1); }

void TMDODashFlow::SetScrollFlag(bool value) {
  if (value == ScrollFlag()) return;
  TMDColumnFlowLayout::SetScrollFlag(value);
  scrollBar_->SetVisible(value);
  // Showing or hiding the bar changes the width left for the items, so positions computed before
  // the flip no longer hold.
  relayoutPending_ = true;
}

void TMDODashFlow::LayOutScrolled(TRect& rect) {
  const int32_t step = ScrollStep();
  if (scrollBar_->Visible()) {
    // The division rounds down, and the last position used is Max - 1. With a step of 18, content
    // of 1000 and a height of 400, 600 / 18 + 2 is 35; position 34 shifts by 612, enough to reach
    // the end.
    scrollBar_->SetMax((ContentHeight() - Height()) / step + 2);
    rect.Right -= scrollBar_->Width();
    // Top and bottom move by the same amount, so the area keeps its height.
    rect.Top -= step * scrollBar_->Position();
    rect.Bottom -= step * scrollBar_->Position();
  }
  ArrangeItems(nullptr, rect);
}

void TMDODashFlow::PaintItems(TCanvas* canvas, const TRect& rect) {
  TRect laid = rect;
  LayOutScrolled(laid);
  if (relayoutPending_) {
    // Cleared before the second pass, which is the last one in this paint. Should that pass flip
    // the flag again, the mark stays set for the next paint, which avoids an endless loop.
    relayoutPending_ = false;
    // LayOutScrolled has narrowed and shifted its argument, so the second pass must start from the
    // untouched rectangle.
    laid = rect;
    LayOutScrolled(laid);
  }
  TRect visible = rect;
  // Keeps the items from being painted over the scroll bar.
  if (scrollBar_->Visible()) visible.Right -= scrollBar_->Width();
  TMDColumnFlowLayout::PaintItems(canvas, visible);
}

void TMDODashFlow::ScrollBarChanged() {
  const TMDODashboard* dashboard = FindDashboard(this);
  // Does nothing until the flow lies on a dashboard that itself has a parent.
  if (!dashboard || !dashboard->Parent()) return;
  PaintItems(nullptr, ClientRect());
  Invalidate();
}

void TMDODashFlow::BoundsChanged() {
  TMDColumnFlowLayout::BoundsChanged();
  scrollBar_->SetBounds(Width() - scrollBar_->Width(), 0, scrollBar_->Width(), Height());
}

void TMDODashFlow::Moved() {
  TMDColumnFlowLayout::Moved();
  Invalidate();
}

// Dragging

void TMDODashFlow::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  TMDColumnFlowLayout::DragOver(source, x, y, state, accept);
  const int32_t clientY = ScreenToClient({x, y}).Y;
  if (clientY <= Top() + kDragScrollBand)
    SetDragDirection(-1);
  else if (clientY >= ClientRect().Height() - kDragScrollBand)
    SetDragDirection(1);
  else
    SetDragDirection(0);
}

void TMDODashFlow::DragDrop(IInterface* source, int32_t x, int32_t y) {
  // Stops the timer before the drop is handled; otherwise the flow would go on scrolling after the
  // drag has ended.
  SetDragDirection(0);
  TMDColumnFlowLayout::DragDrop(source, x, y);
}

void TMDODashFlow::SetDragDirection(int32_t direction) {
  if (direction == dragDirection_) return;
  dragDirection_ = direction;
  // The timer runs only while the direction is -1 or 1.
  dragTimer_->SetEnabled(direction != 0);
}

void TMDODashFlow::DragScrollTick() {
  // Each tick moves one position. The lower bound of 0 keeps the range valid for clamp, whose
  // upper limit must not lie below its lower one, even when the bar's Max is 0.
  const int32_t last = std::max(scrollBar_->Max() - 1, 0);
  scrollBar_->SetPosition(std::clamp(scrollBar_->Position() + dragDirection_, 0, last));
}

// Painting

void TMDODashFlow::CopyBackground(TDeviceContext* dc, const TRect& rect) {
  dc->SaveDC();
  const TPoint origin = dc->State().Mapping.ViewportOrg;
  // Moves the origin so that the part of the background under rect lands at the caller's origin.
  // With an origin of 0,0 and a rect starting at 40,10 the viewport goes to -40,-10, and the
  // flow's point 40,10 is drawn at 0,0.
  dc->SetViewportOrgEx(origin.X - rect.Left, origin.Y - rect.Top);
  TCanvas canvas(dc);
  PaintBackground(canvas);
  dc->RestoreDC();
}

void TMDODashFlow::PaintItemFrame(TCanvas& canvas, const TRect& rect) {
  canvas.Selected().StrokePath(RectanglePath(rect), clWhite, kItemFrameAlpha, 1);
}

void TMDODashFlow::PaintGroupCaption(const std::string& text, TCanvas& canvas, const TRect& rect) {
  TRect band = rect;
  // Captions below the top edge drop by 8 pixels; one at the very top stays in place.
  if (band.Top > ClientRect().Top) {
    band.Top += kGroupCaptionDrop;
    band.Bottom += kGroupCaptionDrop;
  }
  // Starts from a fresh font, so nothing set by earlier painting carries over.
  canvas.Font = TCanvasFont();
  canvas.Font.Name = "Segoe UI";
  canvas.Font.Bold = true;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOut(band.Left + 3, band.Top + 1, text);
  // The outline fades from translucent white at the top to nothing at the
  // bottom: a one-pixel ring filled with a vertical gradient.
  const TRect outer{band.Left, band.Top, band.Right - 2, band.Bottom};
  const TRect inner{outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1};
  TPath ring = RectanglePath(outer);
  // The inner rectangle runs in the opposite direction to the outer one, so the middle stays empty
  // under either common fill rule.
  ring.MoveTo(inner.Left, inner.Top).LineTo(inner.Left, inner.Bottom).LineTo(inner.Right, inner.Bottom).LineTo(inner.Right, inner.Top).Close();
  TPathBrush brush;
  brush.Color = clWhite;
  brush.Alpha = kGroupLineAlpha;
  brush.Gradient = true;
  brush.Color2 = clBlack;
  brush.Alpha2 = 0;
  // Equal X values make the gradient run straight down.
  brush.X1 = brush.X2 = outer.Left;
  brush.Y1 = outer.Top;
  brush.Y2 = outer.Bottom;
  canvas.Selected().FillPath(ring, brush);
}

}  // namespace kuv::Reports
