/*
 * Joins a page list to a paper image inside a scroll box. The constructor wires the list's
 * callbacks so that a new current page, paper size or orientation passes through ShowCurrentPage,
 * while lesser changes only repaint the image. Sheet size and gutter determine the scroll ranges,
 * and RecalcScrollRanges applies them to the image and the bars; it has to run after whatever
 * alters the sheet's size. Keys, wheel and zoom then move the bars through SetPosition.
 */
#include "reports/rendering/pages/gm_preview.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/cursor_shapes.h"
#include "platform/controls/messages.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {

constexpr int kCursorSize = 16;
constexpr int kKeyPageIncrements = 10;

// A magnifying glass with a plus or a minus in its lens.
TCursorShape MagnifierShape(const char* name, bool plus) {
  std::vector<std::string> rows(kCursorSize, std::string(kCursorSize, ' '));
  const double cx = 6, cy = 6, radius = 5;
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      double d = std::hypot(x - cx, y - cy);
      // Distances from 4.3 to 5.5 form the rim and smaller ones the lens: cell (11, 6) is 5 from
      // the centre and gets '#', cell (9, 6) is 3 away and gets '.'.
      if (d <= radius + 0.5) rows[y][x] = d >= radius - 0.7 ? '#' : '.';
    }
  // The handle is two cells wide; its first cell, column 9 of row 10, touches the rim.
  for (int i = 10; i < kCursorSize; ++i) rows[i][i] = rows[i][i - 1] = '#';
  for (int i = 4; i <= 8; ++i) {
    rows[6][i] = '#';
    if (plus) rows[i][6] = '#';
  }
  return {name, {6, 6}, std::move(rows)};
}

}  // namespace

void RegisterZoomCursors() {
  RegisterScreenCursor(crZoomIn, MagnifierShape("ZoomIn", true));
  RegisterScreenCursor(crZoomOut, MagnifierShape("ZoomOut", false));
}

TGmPreview::TGmPreview() : pages_(std::make_unique<TGmPageList>()), image_(std::make_unique<TGmPaperImage>()) {
  RegisterZoomCursors();
  SetBounds(0, 0, 240, 300);
  SetColor(clSilver);
  HorzScrollBar().Tracking = VertScrollBar().Tracking = true;
  image_->SetParent(this);
  // The image gets bare pointers into this preview and its page list, so both must outlive it.
  // Members are destroyed in reverse order of declaration, and image_ is declared after pages_,
  // Shadow and PageGrid.
  image_->Shadow = &Shadow;
  image_->Margins = &pages_->Margins;
  image_->PageGrid = &PageGrid;
  image_->OnPageMouseDown = [this](TControl*, TMouseButton button, TShiftState shift, Extended x, Extended y) {
    PageMouseDown(button, shift, x, y);
  };
  Shadow.OnChange = PageGrid.OnChange = [this] { image_->Invalidate(); };
  pages_->OnNewPage = [this] { NewPageAdded(); };
  pages_->OnPageChanged = [this] {
    ShowCurrentPage();
    if (OnPageChanged) OnPageChanged(*this);
  };
  pages_->OnClear = [this] {
    if (OnClear) OnClear(*this);
  };
  pages_->OnChange = pages_->OnMarginsChange = pages_->OnHeaderFooterChange = [this] { image_->Invalidate(); };
  pages_->OnOrientationChanged = pages_->OnPaperSizeChanged = [this] { ShowCurrentPage(); };
  // The first page is made with the wiring in place, but no caller can have set OnNewPage,
  // OnDrawHeader or OnDrawFooter yet, so those handlers miss it.
  pages_->NewPage();
  pages_->SetCurrentPage(1);
  ShowCurrentPage();
}

TGmPreview::~TGmPreview() {
  // The image leaves this parent before the page list goes.
  image_->SetParent(nullptr);
}

std::string TGmPreview::About() const {
  // The format asks for two decimals and allows a third, and ".6" is fixed text: version 2.96
  // reads "v2.96.6".
  return ClassName() + " v" + FormatFloat("0.00#", TGmPageList::kFormatVersion) + ".6";
}

void TGmPreview::ShowCurrentPage() {
  image_->SetPage(pages_->Count() > 0 ? &pages_->CurrentPageObject() : nullptr);
  RecalcScrollRanges();
}

void TGmPreview::NewPageAdded() {
  // This handler runs before the two areas are fetched, so margins or header settings it changes
  // can still count for the drawing below.
  if (OnNewPage) OnNewPage(*this);
  if (OnDrawHeader) OnDrawHeader(*this, pages_->HeaderArea(), Canvas());
  if (OnDrawFooter) OnDrawFooter(*this, pages_->FooterArea(), Canvas());
}

void TGmPreview::BeginUpdate() {
  pages_->BeginUpdate();
  image_->BeginUpdate();
}

void TGmPreview::EndUpdate() {
  // The list finishes first, so anything it reports at that moment meets an image whose own update
  // is still open.
  pages_->EndUpdate();
  image_->EndUpdate();
}

void TGmPreview::Clear(bool keepEmpty) {
  // The image points at a page of the list, which must not stay shown while the list drops its
  // pages.
  image_->SetPage(nullptr);
  pages_->Clear(keepEmpty, true);
  ShowCurrentPage();
}

void TGmPreview::SetCustomPageSize(int32_t unit, Extended width, Extended height) {
  pages_->SetCustomPageSize(unit, width, height);
}

Extended TGmPreview::BodyWidth(int32_t unit) {
  TGmExtRect body = BodyArea().AsExtRect();
  return ConvertValue(gmInches, unit, body.Right - body.Left);
}

Extended TGmPreview::BodyHeight(int32_t unit) {
  TGmExtRect body = BodyArea().AsExtRect();
  return ConvertValue(gmInches, unit, body.Bottom - body.Top);
}

void TGmPreview::SetOrientation(TGmOrientation orientation) {
  image_->BeginUpdate();
  pages_->SetOrientation(orientation);
  image_->EndUpdate();
  RecalcScrollRanges();
}

TGmBaseObject* TGmPreview::ObjectAt(int32_t unit, Extended x, Extended y) {
  // CurrentPageObject needs a valid page number, and an empty list has none.
  if (pages_->CurrentPage() < 1 || pages_->CurrentPage() > pages_->Count()) return nullptr;
  return pages_->CurrentPageObject().ObjectAtPoint(unit, x, y);
}

void TGmPreview::PageMouseDown(TMouseButton button, TShiftState shift, Extended x, Extended y) {
  // The page handler goes first, so the lookup below already sees objects it added or removed. The
  // coordinates are in inches.
  if (OnPageMouseDown) OnPageMouseDown(image_.get(), button, shift, x, y);
  TGmBaseObject* object = ObjectAt(gmInches, x, y);
  if (object && OnObjectMouseDown) OnObjectMouseDown(*this, *object);
}

TPoint TGmPreview::ScrollRanges() const {
  TPoint sheet = image_->SheetSize();
  const TRect& g = image_->Gutter;
  return {sheet.X + g.Left + g.Right, sheet.Y + g.Top + g.Bottom};
}

void TGmPreview::RecalcScrollRanges() {
  TPoint ranges = ScrollRanges();
  TRect client = ClientRect();
  // The image itself is what scrolls, hence the negated positions. Taking at least the client size
  // lets it fill the box around a small sheet.
  image_->SetBounds(-HorzScrollBar().Position, -VertScrollBar().Position, std::max(client.Width(), ranges.X),
                    std::max(client.Height(), ranges.Y));
  UpdateRanges();
  // The ranges may have shrunk, so each bar's position is set again against the new ones.
  for (TScrollBarKind kind : {TScrollBarKind::sbHorizontal, TScrollBarKind::sbVertical})
    SetPosition(kind, ScrollBar(kind).Position);
  image_->Invalidate();
}

void TGmPreview::BoundsChanged() {
  TScrollBox::BoundsChanged();
  if (image_) RecalcScrollRanges();
}

void TGmPreview::SetZoom(int32_t zoom) {
  zoom = std::clamp(zoom, minZoom_, maxZoom_);
  if (zoom == image_->Zoom) return;
  // A share of -1 marks a bar with nothing to scroll. Shares are taken before the zoom changes the
  // ranges: position 560 of 1182 is 0.474, which becomes 1092 when the range grows to 2304.
  double share[2] = {-1, -1};
  for (TScrollBarKind kind : {TScrollBarKind::sbHorizontal, TScrollBarKind::sbVertical}) {
    const TControlScrollBar& bar = ScrollBar(kind);
    int32_t client = kind == TScrollBarKind::sbHorizontal ? ClientRect().Width() : ClientRect().Height();
    if (bar.Range > client) share[int(kind)] = double(bar.Position) / bar.Range;
  }
  image_->Zoom = zoom;
  RecalcScrollRanges();
  for (TScrollBarKind kind : {TScrollBarKind::sbHorizontal, TScrollBarKind::sbVertical})
    if (share[int(kind)] >= 0) SetPosition(kind, int32_t(std::lround(share[int(kind)] * ScrollBar(kind).Range)));
}

void TGmPreview::SetMinZoom(int32_t zoom) {
  minZoom_ = zoom;
  // Raising the minimum past the maximum takes the maximum along, since std::clamp needs ordered
  // bounds: 5 to 150 with a new minimum of 200 becomes 200 to 200. SetZoom then pulls the present
  // zoom inside.
  maxZoom_ = std::max(maxZoom_, zoom);
  SetZoom(Zoom());
}

void TGmPreview::SetMaxZoom(int32_t zoom) {
  maxZoom_ = zoom;
  minZoom_ = std::min(minZoom_, zoom);
  SetZoom(Zoom());
}

TScrollBarKind TGmPreview::KeyBar() {
  // The horizontal bar is also the answer when neither bar scrolls, so ScrollByKey tests the range
  // once more.
  return VertScrollBar().Range > ClientRect().Height() ? TScrollBarKind::sbVertical : TScrollBarKind::sbHorizontal;
}

void TGmPreview::ScrollByKey(uint16_t key) {
  TScrollBarKind kind = KeyBar();
  if (ScrollBar(kind).Range <= (kind == TScrollBarKind::sbVertical ? ClientRect().Height() : ClientRect().Width()))
    return;
  const TControlScrollBar& bar = ScrollBar(kind);
  switch (key) {
    case VK_PRIOR: SetPosition(kind, bar.Position - kKeyPageIncrements * bar.Increment); break;
    case VK_NEXT: SetPosition(kind, bar.Position + kKeyPageIncrements * bar.Increment); break;
    case VK_END:
      // End and Home move both bars, unlike the other keys, which move just the chosen one.
      SetPosition(TScrollBarKind::sbVertical, MaxPosition(TScrollBarKind::sbVertical));
      SetPosition(TScrollBarKind::sbHorizontal, MaxPosition(TScrollBarKind::sbHorizontal));
      break;
    case VK_HOME:
      SetPosition(TScrollBarKind::sbVertical, 0);
      SetPosition(TScrollBarKind::sbHorizontal, 0);
      break;
    // Up and left are the same step on the chosen bar: while the vertical one has range, the left
    // arrow scrolls up.
    case VK_UP: case VK_LEFT: SetPosition(kind, bar.Position - bar.Increment); break;
    case VK_DOWN: case VK_RIGHT: SetPosition(kind, bar.Position + bar.Increment); break;
    default: return;
  }
  Invalidate();
}

void TGmPreview::ScrollByWheel(int delta) {
  TScrollBarKind kind = KeyBar();
  const TControlScrollBar& bar = ScrollBar(kind);
  // Only the sign of delta counts, so -240 moves no further than -120.
  SetPosition(kind, bar.Position + (delta < 0 ? bar.Increment : -bar.Increment));
  Invalidate();
}

void TGmPreview::KeyDown(uint16_t& key, TShiftState shift) {
  TScrollBox::KeyDown(key, shift);
  // The base class receives the key by reference first; if it sets the key to 0, nothing scrolls
  // here.
  ScrollByKey(key);
}

void TGmPreview::WndProc(TMessage& message) {
  // The wheel delta is the signed high word of WParam: 0xFF88 must turn into -120, not 65416. The
  // message still goes on to the base class.
  if (message.Msg == WM_MOUSEWHEEL) ScrollByWheel(int16_t(message.WParam >> 16));
  TScrollBox::WndProc(message);
}

}  // namespace kuv
