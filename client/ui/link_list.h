#pragma once
// TCustomLinkList: a bar of clickable links. It lays its links out itself in
// rows (or as tiles in List mode, or as one link acting as a button), wraps
// them, collapses groups from the last while an aligned bar needs more than
// one row, and below 640 screen pixels shrinks to one link that opens all
// links in a popup bar. The control's painter draws the faces (parts
// "background" and "link") from the painter data of TLinkData.
#include <memory>
#include <string>
#include <vector>

#include "client/ui/buffered_win_control.h"
#include "client/ui/link.h"
#include "client/ui/painter_interfaces.h"
#include "platform/controls/action_list.h"
#include "platform/graphics/image_list.h"

namespace kuv {

class TLinkData;
class TdmImage;

enum class TButtonStyle : uint8_t { bsButton, bsLeftBullet };
enum class TShortCutPos : uint8_t { scpLeft, scpRight };

// Recomputes LinksHeight (at least the text height of "Ag" + 3) and refreshes.
constexpr uint32_t CM_RECALCLINKSHEIGHT = 1579;
// Clicks the entry at the point in LParam (x in the low word, y in the high word).
constexpr uint32_t CM_CLICKLINKAT = 1580;

// What one layout pass found.
struct TLinksLayout {
  int Height = 0;  // row height + y + 2 x Margin (+ 2 for a popup)
  int Widest = 0;  // the widest entry before tiles and full-width rows
  int X = 0;       // where the next entry would start
  int Rows = 1;
};

class TCustomLinkList : public TBufferedWinControl {
 public:
  static constexpr int kHoverInterval = 50;  // milliseconds
  static constexpr int kCompactScreenWidth = 640;

  TCustomLinkList();
  ~TCustomLinkList() override;

  TLinks& Links() { return links_; }

  int LinksHeight() const { return linksHeight_; }
  void SetLinksHeight(int height);
  int LinksSpacing() const { return linksSpacing_; }
  void SetLinksSpacing(int spacing);
  int LinksMargin() const { return linksMargin_; }
  void SetLinksMargin(int margin);
  int Margin() const { return margin_; }
  void SetMargin(int margin);
  bool Separators() const { return separators_; }
  void SetSeparators(bool on);
  bool List() const { return list_; }
  void SetList(bool on);
  bool ListSmall() const { return listSmall_; }
  void SetListSmall(bool on);
  bool ListSmallHorizontal() const { return listSmallHorizontal_; }
  // Either value also sets ListSmall; the bar is not refreshed.
  void SetListSmallHorizontal(bool on);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  TCustomImageList* ImageList() const { return imageList_; }
  void SetImageList(TCustomImageList* list);
  int ButtonLeftGap() const { return buttonLeftGap_; }
  void SetButtonLeftGap(int gap);
  int ButtonRightGap() const { return buttonRightGap_; }
  void SetButtonRightGap(int gap);
  TButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TButtonStyle style);
  // Where a link's shortcut text stands: before its face or after it.
  TShortCutPos ShortCutPos() const { return shortCutPos_; }
  void SetShortCutPos(TShortCutPos pos);
  // The colour of the shortcut texts.
  TColor ShowtCutColor() const { return showtCutColor_; }
  void SetShowtCutColor(TColor color) { showtCutColor_ = color; }
  // File names of the button picture and the animation, loaded by image controls.
  const std::string& ButtonPict() const { return buttonPictName_; }
  void SetButtonPict(const std::string& fileName);
  const std::string& Animation() const { return animationName_; }
  void SetAnimation(const std::string& fileName);
  // The image controls that load them (nullptr until a name is set).
  TdmImage* ButtonPictImage() const { return buttonPict_; }
  TdmImage* AnimationImage() const { return animation_; }
  TNotifyEvent OnLostFocus;
  TNotifyEvent OnResize;

  // Rebuilds the entries, measures, resizes and repaints; the collections call it.
  virtual void LinksChanged();
  virtual bool CanClickLink(TLink*) { return true; }
  // Down, or the mouse captured while the link is both focused and hot.
  virtual bool IsLinkPressed(TLink* link);

  // A link's own click: its OnClick when the bar allows clicks.
  void DoClickLink(TLink* link);
  // Opens the popup bar with the group's links, centred on the group's link.
  void OpenGroupPopup(TLinkGroup* group);

  // The flattened entries: top-level links and, after each expanded group, its links.
  const std::vector<TLink*>& Entries() const { return entries_; }
  TLink* FocusedLink() const { return focused_; }
  TLink* HotLink() const { return hot_; }
  int Rows() const { return rows_; }
  // Align none and exactly one entry.
  bool SingleLinkMode() const;
  // Not a popup, a screen below 640 pixels, not List, not single-link mode.
  bool CompactMode() const;
  // The one link a compact bar shows.
  TLink& CompactLink() { return *compactLink_; }
  bool IsPopup() const { return isPopup_; }
  TCustomLinkList* PopupBar() const { return popup_; }
  bool PopupOpen() const;
  void ClosePopup();
  // The first visible entry with a caption whose rectangle holds the point.
  TLink* LinkAtPos(TPoint point) const;
  // Lays the entries out (painting each when dc is given).
  TLinksLayout Layout(TDeviceContext* dc);
  // What painters fill the background with.
  TColor PainterBackgroundColor() const;
  // A style library's painter, or nothing: the toolkit's own painters know nothing of link bars.
  IntfPtr<IPainter> StylePainter();
  // The style library's painter, else the link bar's own.
  IntfPtr<IPainter> Painter();
  // The bar repaints, a popup remakes its window, an AutoSize bar resizes.
  void Refresh();
  // Fits the bar to its links (see the resize rules).
  void AdjustSize();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomLinkList");
    TBufferedWinControl::AddClassNames(names);
  }
  void Paint() override;
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  void DestroyWnd() override;
  void FontChanged() override { LinksChanged(); }
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 private:
  friend class TLink;
  friend class TCustomLinks;
  void LinkAdded(TLink& link);
  void LinkRemoved(TLink& link);
  void RebuildEntries();
  void UpdateVisibleEnds();
  void MeasureLinks();
  void MeasureLink(TLink& link, TDeviceContext& dc);
  void ApplyMargins();
  // The link's picture width + 4, or 0 without one.
  int PictureWidth(const TLink& link) const;
  // The room of the link's shortcut text, or 0 without one.
  int ShortCutWidth(const TLink& link);
  // Draws the shortcut text in its room at the side ShortCutPos names and
  // answers the rest of the link's rectangle, the face.
  TRect PaintShortCut(const TLink& link, TDeviceContext& dc);
  void PaintEntry(TLink& link, TDeviceContext& dc);
  void PaintPicture(TLink& link, TDeviceContext& dc, int left);
  // The loaded button picture at the link's left, or in three slices over it.
  void PaintButtonPicture(const TRect& r, TDeviceContext& dc);
  void PaintBullet(const TRect& r, TDeviceContext& dc);
  bool HasPicture(const TdmImage* image) const;
  TdmImage& PictureControl(TdmImage*& image, void (TCustomLinkList::*loaded)());
  void ButtonPictLoaded();
  void AnimationLoaded();
  void InvalidateLink(TLink* link);
  void SetHot(TLink* link);
  void HoverTick();
  // The visible entry after (or before) from, nullptr at the end.
  TLink* NextVisible(TLink* from, bool forward) const;
  void ClickDialogChar(TMessage& message);
  // A popup takes its entries' height, and with AutoSize the widest entry's width.
  void FitPopup();
  void ShowPopup(TCustomLinks& source, TRect screenRect, bool centred);
  TCustomLinkList& MakePopup();
  TDeviceContext& MeasureDC();
  int TextHeight(const std::string& text);
  bool IsEntry(const TLink* link) const;

  TLinks links_{this};
  TCustomLinks* source_ = &links_;  // a popup shows another bar's links
  std::unique_ptr<TCustomLinks> compactLinks_;
  TLink* compactLink_ = nullptr;
  std::vector<TLink*> entries_;
  TLink* focused_ = nullptr;
  TLink* hot_ = nullptr;
  int firstVisible_ = -1, lastVisible_ = -1;
  TCustomLinkList* popup_ = nullptr;
  TCustomLinkList* popupOwner_ = nullptr;
  bool isPopup_ = false;
  IntfPtr<TLinkData> data_;
  bool hoverTimer_ = false;
  int rows_ = 1;
  TActionList* actions_ = nullptr;
  std::unique_ptr<TDeviceContext> measureDC_;
  std::string buttonPictName_, animationName_;
  TdmImage* buttonPict_ = nullptr;
  TdmImage* animation_ = nullptr;

  int linksHeight_ = 25, linksSpacing_ = 4, linksMargin_ = 0, margin_ = 0;
  bool separators_ = true, list_ = false, listSmall_ = false, listSmallHorizontal_ = false, autoSize_ = false;
  TCustomImageList* imageList_ = nullptr;
  int buttonLeftGap_ = 0, buttonRightGap_ = 0;
  TButtonStyle buttonStyle_ = TButtonStyle::bsButton;
  TShortCutPos shortCutPos_ = TShortCutPos::scpLeft;
  TColor showtCutColor_ = RGB(255, 0, 0);
  bool refreshing_ = false, resizing_ = false, mouseFocusing_ = false;
};

class TLinkList : public TCustomLinkList {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TLinkList");
    TCustomLinkList::AddClassNames(names);
  }
};

}  // namespace kuv
