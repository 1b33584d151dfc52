/*
 * Flattens links and groups into a list of entries, gives each a rectangle, paints it and turns
 * mouse, key and shortcut input into clicks. A change runs through LinksChanged: RebuildEntries
 * reads source_, MeasureLinks stores widths, AdjustSize finds the bar's size by trial layouts, and
 * Paint runs Layout again with a device context. Hit tests read the rectangles the last layout
 * left, so measuring and layout must come before them. A popup is a second object of the same
 * class that shows its owner's links through source_ and is closed through the owner.
 */
#include "client/ui/link_list.h"

#include <algorithm>

#include "client/ui/dm_image.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/link_data.h"
#include "client/ui/link_painter.h"
#include "client/ui/paint_manager.h"
#include "client/ui/parent_background.h"
#include "client/ui/simple_painter.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

namespace {

constexpr uintptr_t kHoverTimerId = 1;
// MeasureLink stores this as a separator's Width, which counts in Widest and in List tiles;
// outside List mode Layout places the separator at kSeparatorWidth instead.
constexpr int kSeparatorMeasure = 10;
constexpr int kSeparatorWidth = 7;
constexpr int kShortCutGap = 4;  // between the shortcut text and the face

// Tiles take whole steps of step pixels, the spacing included.
int TileWidth(int width, int spacing, int step) { return (width + spacing + step - 1) / step * step - spacing; }

}  // namespace

TCustomLinkList::TCustomLinkList() {
  SetTabStop(true);
  data_ = IntfPtr<TLinkData>(new TLinkData(*this));
  actions_ = Own(std::make_unique<TActionList>());
  // The compact link lives in a collection of its own. RebuildEntries reads source_ only, so this
  // link is not among entries_ and has to be measured, laid out and hit-tested separately.
  compactLinks_ = std::make_unique<TCustomLinks>(nullptr);
  compactLink_ = compactLinks_->Add();
  compactLink_->SetCaption(std::string("Clique para Funções"_w));
}

TCustomLinkList::~TCustomLinkList() {
  Destroying();
  // The links leave while the bar's state is still whole.
  links_.Clear();
  entries_.clear();
}

// Properties.

void TCustomLinkList::SetLinksHeight(int height) {
  linksHeight_ = height;
  Refresh();
}

void TCustomLinkList::SetLinksSpacing(int spacing) {
  linksSpacing_ = spacing;
  Refresh();
}

void TCustomLinkList::SetLinksMargin(int margin) {
  linksMargin_ = margin;
  Refresh();
}

void TCustomLinkList::SetMargin(int margin) {
  margin_ = margin;
  Refresh();
}

void TCustomLinkList::SetSeparators(bool on) {
  separators_ = on;
  Refresh();
}

void TCustomLinkList::SetList(bool on) {
  list_ = on;
  Refresh();
}

void TCustomLinkList::SetListSmall(bool on) {
  listSmall_ = on;
  Refresh();
}

void TCustomLinkList::SetListSmallHorizontal(bool on) {
  listSmallHorizontal_ = on;
  listSmall_ = true;
}

void TCustomLinkList::SetAutoSize(bool on) {
  autoSize_ = on;
  Refresh();
}

void TCustomLinkList::SetImageList(TCustomImageList* list) {
  if (imageList_) RemoveFreeNotification(imageList_);
  imageList_ = list;
  if (list) FreeNotification(list);
  LinksChanged();
}

void TCustomLinkList::SetButtonLeftGap(int gap) {
  buttonLeftGap_ = gap;
  Refresh();
}

void TCustomLinkList::SetButtonRightGap(int gap) {
  buttonRightGap_ = gap;
  Refresh();
}

void TCustomLinkList::SetShortCutPos(TShortCutPos pos) {
  shortCutPos_ = pos;
  Refresh();
}

void TCustomLinkList::SetButtonStyle(TButtonStyle style) {
  buttonStyle_ = style;
  Refresh();
}

bool TCustomLinkList::HasPicture(const TdmImage* image) const { return image && image->Picture(); }

// Creates the hidden image control on first use, owned by the bar, and hands back the same one
// afterwards. The image parameter is a reference to the bar's own field, so the new control is
// stored there; loaded is bound only at creation.
TdmImage& TCustomLinkList::PictureControl(TdmImage*& image, void (TCustomLinkList::*loaded)()) {
  if (!image) {
    image = Own(std::make_unique<TdmImage>());
    image->SetVisible(false);
    image->OnLoaded = [this, loaded](TControl*) { (this->*loaded)(); };
  }
  return *image;
}

void TCustomLinkList::SetButtonPict(const std::string& fileName) {
  buttonPictName_ = fileName;
  PictureControl(buttonPict_, &TCustomLinkList::ButtonPictLoaded).SetFileName(fileName);
}

void TCustomLinkList::SetAnimation(const std::string& fileName) {
  animationName_ = fileName;
  PictureControl(animation_, &TCustomLinkList::AnimationLoaded).SetFileName(fileName);
}

void TCustomLinkList::ButtonPictLoaded() {
  linksHeight_ = buttonPict_->Picture()->GetHeight();
  // Posted rather than done here: the handler raises the height to at least the text height plus 3
  // and refreshes. A picture 12 high with text 16 high ends at 19.
  PostMessage(Handle(), CM_RECALCLINKSHEIGHT, 0, 0);
}

void TCustomLinkList::AnimationLoaded() {
  IImage& picture = *animation_->Picture();
  linksHeight_ = picture.GetHeight();
  // The picture's width becomes the left gap of every link, and Layout puts the link's own copy of
  // the animation into that gap.
  buttonLeftGap_ = picture.GetWidth();
  for (TLink* link : entries_) {
    TdmImage* copy = link->AnimationImage();
    if (!copy) {
      copy = Own(std::make_unique<TdmImage>());
      copy->SetParent(this);
      link->SetAnimationImage(copy);
    }
    copy->Assign(*animation_);
  }
  AdjustSize();
}

void TCustomLinkList::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == imageList_) {
    // The list is being destroyed elsewhere, so the pointer must go before anything measures or
    // paints with it.
    imageList_ = nullptr;
    if (!(ComponentState() & csDestroying)) LinksChanged();
  }
  TBufferedWinControl::Notification(component, operation);
}

// Links and entries.

void TCustomLinkList::LinkAdded(TLink& link) {
  TAction* action = actions_->AddAction();
  action->SetShortCut(link.ShortCut());
  // The shortcut clicks visible links only.
  action->OnExecute = [&link](TAction*) {
    if (link.Visible()) link.Click();
  };
  link.SetAction(action);
}

// Drops each raw pointer the bar keeps to the link: focus, hot state, entry, painter data, action
// and animation copy. A group is emptied first, because its links may be entries too. The popup's
// entries are cleared as well, since they can point into the same collections.
void TCustomLinkList::LinkRemoved(TLink& link) {
  if (auto* group = dynamic_cast<TLinkGroup*>(&link)) group->Links().Clear();
  if (focused_ == &link) focused_ = nullptr;
  if (hot_ == &link) hot_ = nullptr;
  std::erase(entries_, &link);
  // The first and last visible positions are indexes into entries_, so they must be recomputed
  // after the erase and before the next layout.
  UpdateVisibleEnds();
  if (data_->Link() == &link) data_->SetLink(nullptr);
  if (link.Action()) actions_->RemoveAction(link.Action());
  link.SetAction(nullptr);
  delete link.AnimationImage();  // it leaves its owner, the bar
  link.SetAnimationImage(nullptr);
  if (popup_) popup_->entries_.clear();
}

bool TCustomLinkList::IsEntry(const TLink* link) const {
  return link && std::find(entries_.begin(), entries_.end(), link) != entries_.end();
}

// Puts each top-level link in order and an expanded group's links straight after the group. Focus
// and hot state survive only if their link is still an entry; collapsing a group drops them from
// its links.
void TCustomLinkList::RebuildEntries() {
  entries_.clear();
  for (int i = 0; i < source_->Count(); ++i) {
    TLink* link = source_->GetLink(i);
    entries_.push_back(link);
    auto* group = dynamic_cast<TLinkGroup*>(link);
    if (group && group->Expanded())
      for (int j = 0; j < group->Links().Count(); ++j) entries_.push_back(group->Links().GetLink(j));
  }
  UpdateVisibleEnds();
  if (!IsEntry(focused_)) focused_ = nullptr;
  if (!IsEntry(hot_)) hot_ = nullptr;
}

void TCustomLinkList::UpdateVisibleEnds() {
  // Both stay -1 when nothing is visible. Layout then loops from 0 to -1, which means not at all,
  // and NextVisible answers nullptr.
  firstVisible_ = lastVisible_ = -1;
  for (int i = 0; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)]->Visible()) {
      if (firstVisible_ < 0) firstVisible_ = i;
      lastVisible_ = i;
    }
}

void TCustomLinkList::LinksChanged() {
  // Changes during loading are only collected; Loaded makes this call once for all of them.
  if (ComponentState() & (csLoading | csDestroying)) return;
  RebuildEntries();
  MeasureLinks();
  AdjustSize();
  Invalidate();
  if (PopupOpen()) popup_->LinksChanged();
}

TDeviceContext& TCustomLinkList::MeasureDC() {
  // One pixel is enough, because this context only measures text. The font is set again on each
  // call, so a changed font needs no further step.
  if (!measureDC_) measureDC_ = std::make_unique<TCairoDC>(1, 1);
  measureDC_->State().Font = Font();
  return *measureDC_;
}

int TCustomLinkList::TextHeight(const std::string& text) { return MeasureDC().TextExtent(text).Y; }

IntfPtr<IPainter> TCustomLinkList::StylePainter() {
  IntfPtr<IPainter> painter = PaintManager().GetControlPainter(this);
  return painter && !IsBuiltInPainter(painter.get()) ? painter : IntfPtr<IPainter>();
}

IntfPtr<IPainter> TCustomLinkList::Painter() {
  if (IntfPtr<IPainter> painter = StylePainter()) return painter;
  return IntfPtr<IPainter>(NewCOMObject<TLinkPainter>());
}

void TCustomLinkList::MeasureLink(TLink& link, TDeviceContext& dc) {
  if (link.IsSeparator()) {
    link.Width = kSeparatorMeasure;
    return;
  }
  TRect rect{};
  // All links share the one data_ object. It must point at the link before the painter asks its
  // questions, and it is reset afterwards so that it does not keep a link between calls.
  data_->SetLink(&link);
  Painter()->Measure(ControlInterface(this).get(), &dc, static_cast<ILinkPainterData*>(data_.get()), rect, "link");
  data_->SetLink(nullptr);
  link.Width = rect.Right;
}

void TCustomLinkList::MeasureLinks() {
  TDeviceContext& dc = MeasureDC();
  for (TLink* link : entries_) MeasureLink(*link, dc);
  MeasureLink(*compactLink_, dc);
}

// Modes and layout.

bool TCustomLinkList::SingleLinkMode() const { return Align() == TAlign::alNone && entries_.size() == 1; }

bool TCustomLinkList::CompactMode() const {
  return !isPopup_ && Screen().Width < kCompactScreenWidth && !list_ && !SingleLinkMode();
}

void TCustomLinkList::ApplyMargins() {
  if (SingleLinkMode()) {
    margin_ = linksSpacing_ = linksMargin_ = 0;
  } else {
    margin_ = 2;
    // Spacing is set before the margin, which in List mode copies it: 4 for small lists, 10 for
    // large tiles. Layout calls this on each pass, so these values replace the ones the setters
    // stored.
    linksSpacing_ = list_ ? (listSmall_ ? 4 : 10) : 3;
    linksMargin_ = list_ ? linksSpacing_ : 2;
  }
}

int TCustomLinkList::PictureWidth(const TLink& link) const {
  // An image list picture goes before the link's own image. PaintPicture chooses in the same
  // order, and the two must agree or the room kept would not fit the picture drawn.
  if (link.ImageIndex() >= 0 && imageList_) return imageList_->Width() + 4;
  return link.HasImage() ? link.ImageWidth() + 4 : 0;
}

// Places the visible entries from left to right, wrapping where needed, and stores each rectangle
// in its link. Without a context it only measures, which AdjustSize and FitPopup use for trial
// runs; with one it paints each entry right after placing it. It also updates the margins, the row
// height and rows_, so even a trial run changes the bar's state.
TLinksLayout TCustomLinkList::Layout(TDeviceContext* dc) {
  TLinksLayout result;
  showtCutColor_ = RGB(255, 0, 0);  // red, whatever was set
  ApplyMargins();
  if (autoSize_ || Align() != TAlign::alNone) {
    // Aligned and AutoSize bars take the row height from the font, with 24 as the floor. Text 16
    // high gives 19 and so 24; text 22 high gives 26.
    int height = int(1.2 * TextHeight("Ag"));
    linksHeight_ = height < 25 ? 24 : height;
  }
  const bool single = SingleLinkMode();
  const int startX = margin_ + (!list_ && !single ? 1 : 0);
  const TRect client = ClientRect();
  if (CompactMode()) {
    // A compact bar lays out and paints the one compact link across the client area. The entries
    // keep the rectangles of an earlier layout, which is why LinkAtPos tests compact mode first.
    linksHeight_ = TextHeight("Ag") + 3;
    compactLink_->Rect = {startX, 1, client.Right - 1, client.Bottom - 1};
    compactLink_->FirstVisible = true;
    if (dc) PaintEntry(*compactLink_, *dc);
    result.Height = linksHeight_ + 2 * margin_;
    result.Widest = compactLink_->Width;
    result.X = client.Right;
    rows_ = 1;
    return result;
  }
  int x = startX, y = margin_, height = linksHeight_;
  for (int i = std::max(firstVisible_, 0); i <= lastVisible_; ++i) {
    TLink& link = *entries_[size_t(i)];
    if (!link.Visible()) continue;
    link.FirstVisible = i == firstVisible_;
    int width = link.Width + ShortCutWidth(link) + 2 * linksMargin_ + buttonLeftGap_ + buttonRightGap_;
    // Taken before the width is stretched or rounded, so that FitPopup and a single-link bar can
    // size themselves by what the entry itself needs.
    result.Widest = std::max(result.Widest, width);
    // These entries fill the client width. A single link has zero margins and covers all of it.
    if ((single && !list_) || isPopup_) width = client.Right - 2 * linksMargin_ - margin_;
    height = linksHeight_;
    if (list_ && listSmall_ && listSmallHorizontal_) {
      width = TileWidth(width, linksSpacing_, 100);
      height = 50;
    } else if (list_ && listSmall_) {
      width = Width() - linksSpacing_;
      height = 27;
    } else if (list_) {
      width = TileWidth(width, linksSpacing_, 200);
      height = 100;
    } else if (link.IsSeparator()) {
      width = kSeparatorWidth;
    }
    if (!list_ && !link.IsSeparator()) width += PictureWidth(link);
    // An entry that would pass the right edge starts a new row: with a client width of 200, margin
    // 2, x 150 and width 60, 212 is too far. In a popup each entry after the first gets its own
    // row. The first visible entry stays put even when too wide, so no empty row appears above it.
    if ((client.Right < x + width + margin_ || isPopup_) && !link.FirstVisible) {
      ++result.Rows;
      y += height + linksSpacing_;
      x = startX;
    }
    link.Rect = {x, y, x + width, y + height};
    if (TdmImage* animation = link.AnimationImage())
      animation->SetBounds(x, y, buttonLeftGap_, height);
    if (dc) PaintEntry(link, *dc);
    x += width + linksSpacing_;
  }
  // y already holds the top margin and the rows above. One row 24 high with margin 2 gives 24 + 2
  // + 4 = 30.
  result.Height = height + y + 2 * margin_ + (isPopup_ ? 2 : 0);
  result.X = x;
  rows_ = result.Rows;
  return result;
}

void TCustomLinkList::AdjustSize() {
  if (resizing_ || (ComponentState() & (csLoading | csDestroying))) return;
  // SetBounds below can lead back here through BoundsChanged, and the flag ends that inner call at
  // once. TReset clears it on every way out. OnResize also runs while it is set, so a handler that
  // calls AdjustSize has no effect.
  resizing_ = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{resizing_};
  if (isPopup_) {
    if (autoSize_) FitPopup();
    return;
  }
  if (Align() != TAlign::alTop && Align() != TAlign::alBottom && !autoSize_) {
    Layout(nullptr);  // the places the repaint will show, for hit tests before it
    Invalidate();
    return;
  }
  // Every group is opened first, so links collapsed at an earlier, narrower size come back when
  // there is room again.
  std::vector<TLinkGroup*> groups;
  for (int i = 0; i < source_->Count(); ++i)
    if (auto* group = dynamic_cast<TLinkGroup*>(source_->GetLink(i))) {
      group->SetExpanded(true);
      groups.push_back(group);
    }
  RebuildEntries();
  MeasureLinks();
  TLinksLayout layout = Layout(nullptr);
  // Closes groups from the last one backwards and lays out anew each time, as the entries change.
  // With three groups the first closes only if closing the other two still leaves two rows. When
  // no group is left, the bar takes the height of all its rows.
  while (layout.Rows > 1 && !groups.empty()) {
    groups.back()->SetExpanded(false);
    groups.pop_back();
    RebuildEntries();
    MeasureLinks();
    layout = Layout(nullptr);
  }
  int width = Width();
  if (SingleLinkMode() && Align() != TAlign::alLeft && Align() != TAlign::alRight && Align() != TAlign::alClient)
    width = layout.Widest;
  if (layout.Height != Height() || width != Width()) SetBounds(Left(), Top(), width, layout.Height);
  if (OnResize) OnResize(this);
  Invalidate();
}

void TCustomLinkList::BoundsChanged() {
  TBufferedWinControl::BoundsChanged();
  AdjustSize();
}

void TCustomLinkList::Loaded() {
  TBufferedWinControl::Loaded();
  LinksChanged();
}

void TCustomLinkList::Refresh() {
  if (refreshing_ || (ComponentState() & (csLoading | csDestroying))) return;
  // Remaking the popup's window or resizing can call Refresh again; the flag stops that second
  // pass.
  refreshing_ = true;
  if (isPopup_ && HandleAllocated()) {
    DestroyHandle();
    HandleNeeded();
  }
  Invalidate();
  if (autoSize_) AdjustSize();
  refreshing_ = false;
}

// Painting.

TColor TCustomLinkList::PainterBackgroundColor() const {
  if (list_ || SingleLinkMode()) return Color();
  return IsLowColorDisplay() ? clBtnFace : LightenColor(clBtnFace, 30);
}

void TCustomLinkList::Paint() {
  TDeviceContext& dc = *Canvas().Handle();
  dc.State().Font = Font();
  const TRect client = ClientRect();
  if (list_ || SingleLinkMode()) {
    dc.State().Brush = {Color(), false};
    dc.FillRect(client);
    PaintParentBackground(this, &dc);
  } else {
    dc.SaveDC();
    // Without a style library the bar keeps its own colour, the one its font was chosen to stand on.
    IntfPtr<IPainter> style = StylePainter();
    dc.State().Brush = {style ? PainterBackgroundColor() : Color(), false};
    (style ? style : Painter())->Paint(ControlInterface(this).get(), &dc, nullptr, client, "background");
    dc.RestoreDC();
  }
  // Laying out while painting keeps the rectangles used for hit tests equal to what is on screen.
  // It comes last because the entries stand on the background.
  Layout(&dc);
}

void TCustomLinkList::PaintEntry(TLink& link, TDeviceContext& dc) {
  const TRect& r = link.Rect;
  if (link.IsSeparator() && !list_) {
    if (separators_) {
      // Three pixels wide with two free on each side, which fills the separator's 7.
      TRect grip{r.Left + 2, r.Top + 3, r.Left + 5, r.Bottom - 3};
      if (IsLowColorDisplay()) {
        dc.State().Pen = {clBtnHighlight, 1, TPenStyle::psSolid};
        dc.Line({r.Right - 1, r.Top + 2}, {r.Right - 1, r.Bottom - 2});
        dc.State().Pen.Color = clBtnShadow;
        dc.Line({r.Right - 2, r.Top + 2}, {r.Right - 2, r.Bottom - 2});
      } else {
        DrawGrip(dc, grip);
      }
    }
    PaintPicture(link, dc, r.Left + kSeparatorWidth);
    return;
  }
  const TRect face = PaintShortCut(link, dc);
  // The shared button picture serves only links without an image or image index of their own.
  const bool buttonPicture = HasPicture(buttonPict_) && !link.HasImage() && link.ImageIndex() < 0;
  // The button's face goes under the caption the painter draws.
  if (buttonPicture && buttonStyle_ == TButtonStyle::bsButton) PaintButtonPicture(face, dc);
  data_->SetLink(&link);
  dc.SaveDC();
  Painter()->Paint(ControlInterface(this).get(), &dc, static_cast<ILinkPainterData*>(data_.get()), face, "link");
  dc.RestoreDC();
  data_->SetLink(nullptr);
  if (buttonPicture) {
    if (buttonStyle_ == TButtonStyle::bsLeftBullet) PaintButtonPicture(face, dc);
  } else if (!HasPicture(buttonPict_) && buttonStyle_ == TButtonStyle::bsLeftBullet && list_ &&
             !HasPicture(animation_)) {
    PaintBullet(face, dc);
  } else {
    PaintPicture(link, dc, face.Left + 4);
  }
}

int TCustomLinkList::ShortCutWidth(const TLink& link) {
  if (link.IsSeparator()) return 0;
  std::string text = link.ShortCutText();
  // Uses the measuring context even while painting, so the room found here matches the one Layout
  // added. A text 30 pixels wide takes 34.
  return text.empty() ? 0 : MeasureDC().TextExtent(text).X + kShortCutGap;
}

TRect TCustomLinkList::PaintShortCut(const TLink& link, TDeviceContext& dc) {
  TRect face = link.Rect;
  const int width = ShortCutWidth(link);
  if (width == 0) return face;
  TRect room = face;
  if (shortCutPos_ == TShortCutPos::scpLeft) {
    // Moves the face's left edge and ends the text's room at the same spot. A link starting at 10
    // with shortcut width 34 and margin 2 gets text from 12 to 44 and a face from 44.
    room.Right = face.Left += width;
    room.Left += linksMargin_;
  } else {
    room.Left = face.Right -= width;
    room.Right -= linksMargin_;
  }
  dc.SaveDC();
  dc.State().Font = Font();
  dc.State().TextColor = showtCutColor_;
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.DrawText(link.ShortCutText(), room, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.RestoreDC();
  return face;
}

void TCustomLinkList::PaintBullet(const TRect& r, TDeviceContext& dc) {
  // The symbol font's bullet ("l" of Wingdings): on pixels a filled circle
  // (U+25CF) in DejaVu Sans at the same size and place, since Debian has no
  // symbol font; other contexts keep the symbol font and its character.
  const bool pixels = dynamic_cast<TCairoDC*>(&dc) != nullptr;
  dc.SaveDC();
  dc.State().Font = TFontState{pixels ? "DejaVu Sans" : "Wingdings", 8};
  dc.State().TextColor = clBlack;
  dc.State().BkMode = TBkMode::bmTransparent;
  TRect bullet{r.Left + linksMargin_, r.Top, r.Right, r.Bottom};
  dc.DrawText(pixels ? std::string("\xE2\x97\x8F") : std::string("l"), bullet,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.RestoreDC();
}

void TCustomLinkList::PaintButtonPicture(const TRect& r, TDeviceContext& dc) {
  IImage& picture = *buttonPict_->Picture();
  const int width = picture.GetWidth(), height = picture.GetHeight();
  const int top = r.Top + (r.Height() - height) / 2;
  if (buttonStyle_ == TButtonStyle::bsLeftBullet) {
    picture.Draw(&dc, r.Left, top);
    return;
  }
  // The gaps are the fixed end pieces and the rest is repeated between them. A picture 30 wide
  // with gaps of 5 has a middle of 20; on a face 100 wide it is drawn at 5, 25, 45, 65 and 85, the
  // last one cut to 10. A middle of zero or less is skipped, as the loop could not advance.
  const int middle = width - buttonLeftGap_ - buttonRightGap_;
  picture.DrawPart(&dc, 0, 0, buttonLeftGap_, height, r.Left, top);
  for (int x = r.Left + buttonLeftGap_; middle > 0 && x < r.Right - buttonRightGap_; x += middle)
    picture.DrawPart(&dc, buttonLeftGap_, 0, std::min(middle, r.Right - buttonRightGap_ - x), height, x, top);
  picture.DrawPart(&dc, width - buttonRightGap_, 0, buttonRightGap_, height, r.Right - buttonRightGap_, top);
}

void TCustomLinkList::PaintPicture(TLink& link, TDeviceContext& dc, int left) {
  const TRect& r = link.Rect;
  if (link.ImageIndex() >= 0 && imageList_) {
    imageList_->Draw(dc, left, r.Top + (r.Height() - imageList_->Height()) / 2, link.ImageIndex());
  } else if (link.HasImage()) {
    TBitmap& image = link.Image();
    int top = r.Top + (r.Height() - image.Height()) / 2;
    image.Draw(dc, {left, top, left + image.Width(), top + image.Height()});
  }
}

void TCustomLinkList::InvalidateLink(TLink* link) {
  if (link && HandleAllocated()) InvalidateRect(&link->Rect);
}

// Mouse.

TLink* TCustomLinkList::LinkAtPos(TPoint p) const {
  if (CompactMode()) {
    const TRect& r = compactLink_->Rect;
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom ? compactLink_ : nullptr;
  }
  for (TLink* link : entries_) {
    const TRect& r = link->Rect;
    if (link->Visible() && !link->DisplayCaption().empty() && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top &&
        p.Y < r.Bottom)
      return link;
  }
  return nullptr;
}

bool TCustomLinkList::IsLinkPressed(TLink* link) {
  // Dragging off a held link changes hot_ and so shows it released; moving back shows it pressed
  // again.
  return link->Down() || (GetCaptureControl() == this && link == focused_ && link == hot_);
}

void TCustomLinkList::SetHot(TLink* link) {
  if (link == hot_) return;
  InvalidateLink(hot_);
  hot_ = link;
  InvalidateLink(hot_);
  if (hot_ && HandleAllocated()) {
    // The timer is not stopped when the hot link goes away; HoverTick does that on its next tick.
    SetTimer(Handle(), kHoverTimerId, kHoverInterval);
    hoverTimer_ = true;
  }
}

void TCustomLinkList::HoverTick() {
  // The cursor has left without a mouse message reaching the bar. The point (-1, -1) lies outside
  // the laid-out links, so this move clears the hot link.
  if (hot_ && LinkAtPos(ScreenToClient(CursorPos())) != hot_) MouseMove(0, -1, -1);
  if (!hot_ && hoverTimer_) {
    KillTimer(Handle(), kHoverTimerId);
    hoverTimer_ = false;
  }
}

void TCustomLinkList::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  SetHot(LinkAtPos({x, y}));
  TBufferedWinControl::MouseMove(shift, x, y);
}

void TCustomLinkList::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TLink* link = LinkAtPos({x, y});
  if (CompactMode()) {
    if (PopupOpen())
      ClosePopup();
    else
      ShowPopup(links_, {ClientOrigin().X, ClientOrigin().Y, ClientOrigin().X + Width(), ClientOrigin().Y}, false);
  } else if (isPopup_) {
    TCustomLinkList* owner = popupOwner_;
    // The popup closes before the click, so its mouse capture is gone when the handler runs. The
    // link was looked up earlier because closing empties the entries; it belongs to the owner's
    // collections and stays valid.
    owner->ClosePopup();
    if (link) link->Click();
    return;
  } else {
    if (TabStop() && CanFocus() && !Focused()) {  // as any control: a click focuses a tab stop
      // Tells DoEnter to leave focused_ alone; otherwise gaining focus by mouse would first select
      // the first or last link.
      mouseFocusing_ = true;
      SetFocus();
      mouseFocusing_ = false;
    }
    focused_ = link;
    InvalidateLink(link);
  }
  TBufferedWinControl::MouseDown(button, shift, x, y);
}

void TCustomLinkList::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (isPopup_) {
    // The popup keeps the mouse while it is open.
    if (Visible()) SetCaptureControl(this);
    return;
  }
  InvalidateLink(focused_);
  InvalidateLink(hot_);
  hot_ = nullptr;
  TLink* link = LinkAtPos({x, y});
  // A click needs press and release on the same link, since MouseDown stored the pressed one in
  // focused_. A compact bar has already acted on the press.
  if (link && link == focused_ && !CompactMode()) link->Click();
  TBufferedWinControl::MouseUp(button, shift, x, y);
}

// Clicks and popups.

void TCustomLinkList::DoClickLink(TLink* link) {
  if (link->OnClick && CanClickLink(link)) link->OnClick(link);
}

TCustomLinkList& TCustomLinkList::MakePopup() {
  if (!popup_) {
    popup_ = Own(std::make_unique<TCustomLinkList>());
    popup_->isPopup_ = true;
    popup_->popupOwner_ = this;
    popup_->SetVisible(false);
    popup_->SetTabStop(false);
    // The popup must not take activation from the window that holds the bar, and as a tool window
    // it stays out of the taskbar.
    popup_->SetExStyle(popup_->ExStyle() | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
  }
  // Copied on each opening, because the owner's list may have changed since the popup was made.
  popup_->imageList_ = imageList_;
  return *popup_;
}

bool TCustomLinkList::PopupOpen() const { return popup_ && popup_->Visible(); }

void TCustomLinkList::FitPopup() {
  TLinksLayout layout = Layout(nullptr);
  SetBounds(Left(), Top(), autoSize_ ? layout.Widest + 2 * margin_ + 2 : Width(), layout.Height);
  // Popup rows take their width from the client area, so the first pass used the old one. With
  // widest 100 and both margins 2 the popup becomes 106 wide, and a row without a picture is 106 -
  // 4 - 2 = 100.
  Layout(nullptr);  // the entries' places at the final width
}

// Opens the popup with its bottom edge at the anchor's top, in screen coordinates. A centred popup
// takes the width of its widest entry: anchor 100 to 180 and width 120 give a left of 140 - 60 =
// 80. Otherwise it keeps the anchor's left and width, as under a compact bar's click.
void TCustomLinkList::ShowPopup(TCustomLinks& source, TRect anchor, bool centred) {
  TCustomLinkList& popup = MakePopup();
  popup.source_ = &source;
  popup.SetFont(Font());  // a window of its own: no parent to take it from
  popup.autoSize_ = centred;
  // Keeps the SetBounds calls below from starting AdjustSize before the entries are rebuilt,
  // measured and moved to their final place.
  popup.resizing_ = true;
  popup.SetBounds(anchor.Left, anchor.Top, centred ? Screen().Width : anchor.Width(), popup.Height());
  popup.RebuildEntries();
  popup.MeasureLinks();
  popup.FitPopup();
  int left = centred ? (anchor.Left + anchor.Right) / 2 - popup.Width() / 2 : anchor.Left;
  popup.SetBounds(left, anchor.Top - popup.Height(), popup.Width(), popup.Height());
  popup.resizing_ = false;
  ShowTopLevelWindow(popup, false);
  popup.Invalidate();
  // With the capture, a press outside the popup reaches it too; it finds no link there and just
  // closes.
  SetCaptureControl(&popup);
}

void TCustomLinkList::OpenGroupPopup(TLinkGroup* group) {
  TPoint origin = ClientOrigin();
  const TRect& r = group->Rect;
  ShowPopup(group->Links(), {origin.X + r.Left, origin.Y + r.Top, origin.X + r.Right, origin.Y + r.Top}, true);
}

void TCustomLinkList::ClosePopup() {
  if (!PopupOpen()) return;
  HideTopLevelWindow(*popup_);
  popup_->entries_.clear();
  popup_->hot_ = popup_->focused_ = nullptr;
  // Released only if the popup still holds it, so a capture taken by another control is left
  // alone.
  if (GetCaptureControl() == popup_) SetCaptureControl(nullptr);
}

// Keys and focus.

TLink* TCustomLinkList::NextVisible(TLink* from, bool forward) const {
  auto it = std::find(entries_.begin(), entries_.end(), from);
  // A link that is not an entry, nullptr included, means starting from the outside: the first
  // visible entry going forward, the last going back.
  if (it == entries_.end()) {
    int index = forward ? firstVisible_ : lastVisible_;
    return index < 0 ? nullptr : entries_[size_t(index)];
  }
  if (forward) {
    for (++it; it != entries_.end(); ++it)
      if ((*it)->Visible()) return *it;
  } else {
    while (it != entries_.begin())
      if ((*--it)->Visible()) return *it;
  }
  return nullptr;
}

void TCustomLinkList::KeyDown(uint16_t& key, TShiftState shift) {
  if (CompactMode()) ClosePopup();
  switch (key) {
    case VK_TAB: {
      bool forward = !(shift & ssShift);
      TLink* next = focused_ ? NextVisible(focused_, forward) : nullptr;
      if (next) {
        InvalidateLink(focused_);
        focused_ = next;
        InvalidateLink(next);
      } else {
        TWinControl* top = this;
        while (top->Parent()) top = top->Parent();
        // Past either end, Tab leaves the bar: the outermost parent is asked to focus the next
        // control, or with 1 the previous one.
        top->Perform(WM_NEXTDLGCTL, forward ? 0 : 1);
      }
      key = 0;
      break;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Arrows stop at the ends and do not leave the bar; without a focused link they do nothing.
      // The key is used up either way.
      if (TLink* next = NextVisible(focused_, key == VK_RIGHT || key == VK_DOWN); next && focused_) {
        InvalidateLink(focused_);
        focused_ = next;
        InvalidateLink(next);
      }
      key = 0;
      break;
    case VK_RETURN:
      if (focused_) {
        focused_->Click();
        key = 0;
      }
      break;
    default: break;
  }
  TBufferedWinControl::KeyDown(key, shift);
}

void TCustomLinkList::ClickDialogChar(TMessage& message) {
  char ch = char(message.WParam);
  for (TLink* link : entries_)
    if (link->Visible() && IsAccelerator(ch, link->DisplayCaption())) {
      if (CanFocus()) SetFocus();
      focused_ = link;
      link->Click();
      message.Result = 1;
      // Only the first visible match is clicked. Returning at once also keeps the loop off
      // entries_, which the click handler may have changed.
      return;
    }
}

void TCustomLinkList::DoEnter() {
  // Tab into the bar starts at the first visible link, Shift+Tab at the last.
  if (!mouseFocusing_) focused_ = NextVisible(nullptr, !(KeyboardShiftState() & ssShift));
  InvalidateLink(focused_);
  TBufferedWinControl::DoEnter();
}

void TCustomLinkList::DoExit() {
  InvalidateLink(focused_);
  focused_ = nullptr;
  if (OnLostFocus) OnLostFocus(this);
  TBufferedWinControl::DoExit();
}

void TCustomLinkList::DestroyWnd() {
  // The timer is tied to the window handle, so it must be stopped while the handle still exists.
  if (hoverTimer_) KillTimer(Handle(), kHoverTimerId);
  hoverTimer_ = false;
  TBufferedWinControl::DestroyWnd();
}

void TCustomLinkList::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // A bar with entries asks for Tab and arrows so that KeyDown can walk the links; an empty
      // one leaves them to the dialog.
      message.Result = entries_.empty() ? 0 : DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      return;
    case WM_SETCURSOR:
      SetCursor(LinkAtPos(PointFromLParam(message.LParam)) ? crHandPoint : crDefault);
      return;
    case WM_TIMER:
      if (message.WParam == kHoverTimerId) return HoverTick();
      break;
    case WM_MOUSELEAVE: SetHot(nullptr); break;
    case CM_DIALOGCHAR: return ClickDialogChar(message);
    case WM_CANCELMODE:
      // Only a popup has an owner, so a cancelled capture closes the popup and a plain bar ignores
      // the message.
      if (popupOwner_) popupOwner_->ClosePopup();
      return;
    case CM_RECALCLINKSHEIGHT:
      linksHeight_ = std::max(linksHeight_, TextHeight("Ag") + 3);
      Refresh();
      return;
    case CM_CLICKLINKAT: {
      // For x 10 and y 5, LParam is 5 * 65536 + 10 = 327690. The masks keep each half between 0
      // and 65535.
      TPoint p{int(message.LParam & 0xFFFF), int((message.LParam >> 16) & 0xFFFF)};
      if (TLink* link = LinkAtPos(p)) link->Click();
      return;
    }
    default: break;
  }
  TBufferedWinControl::WndProc(message);
}

}  // namespace kuv
