#pragma once
// TPager: a tab bar of selectors that switch pages, in wrapped rows above the
// pages (horizontal style) or in a column beside them (vertical style). Each
// selector may own a page control, shown only while the selector is
// selected. The pager lays its selectors out itself and draws through a
// painter: the one the paint manager gives for it, else its own horizontal
// or vertical pager painter. TPagerPage children make the selectors
// generated: one per page, in order.
#include <memory>
#include <string>
#include <vector>

#include "client/ui/background.h"

namespace kuv {

class TObject;
class TPager;
class TPagerPage;
class TSelectors;

class TSelector {
 public:
  explicit TSelector(TSelectors& collection) : collection_(collection) {}
  // Clears the pager's selected selector when it is this one.
  ~TSelector();
  TSelector(const TSelector&) = delete;
  TSelector& operator=(const TSelector&) = delete;

  TSelectors& Collection() const { return collection_; }
  TPager& Pager() const;
  int Index() const;

  const std::string& Caption() const { return caption_; }
  // Stored after caption-macro expansion.
  void SetCaption(const std::string& caption);
  bool Selected() const { return selected_; }
  void SetSelected(bool selected);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  TControl* Page() const { return page_; }
  void SetPage(TControl* page);
  bool Busy() const { return busy_; }
  // While any selector is busy the pager repaints on its animation timer.
  void SetBusy(bool busy);
  // Owned by the selector when the pager's AutoFreeItemData is set.
  TObject* ItemData() const { return itemData_; }
  void SetItemData(TObject* data) { itemData_ = data; }

  TNotifyEvent OnClick;
  TNotifyEvent OnBeforeLoadPage;
  TNotifyEvent OnAfterLoadPage;

  // Pager coordinates, set by the layout; empty while invisible.
  TRect Bounds;

 private:
  friend class TPager;
  void Changed();

  TSelectors& collection_;
  std::string caption_;
  bool selected_ = false;
  bool visible_ = true;
  int tag_ = 0;
  TControl* page_ = nullptr;
  bool busy_ = false;
  TObject* itemData_ = nullptr;
};

// The pager's selectors; a change of any of them re-lays out, re-aligns and
// repaints the pager unless updates are held or the pager is loading.
class TSelectors {
 public:
  explicit TSelectors(TPager& pager) : pager_(pager) {}
  TSelectors(const TSelectors&) = delete;
  TSelectors& operator=(const TSelectors&) = delete;

  TPager& Pager() const { return pager_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "List index out of bounds (<index>)".
  TSelector* Items(int index) const;
  TSelector* Add();
  void Delete(int index);
  void Clear();
  int IndexOf(const TSelector* selector) const;
  void BeginUpdate() { ++updates_; }
  void EndUpdate();
  bool Updating() const { return updates_ > 0; }
  void Changed();

 private:
  TPager& pager_;
  std::vector<std::unique_ptr<TSelector>> items_;
  int updates_ = 0;
};

enum class TPagerStyle : uint8_t { psRoundFlat, psRoundFlatVert };

class TPager : public TBackground {
 public:
  static constexpr uint32_t kBusyInterval = 50;  // milliseconds
  static constexpr TColor kDefaultLightColor = 12164479;

  TPager();
  ~TPager() override;

  TSelectors& Selectors() { return selectors_; }
  TPagerStyle Style() const { return style_; }
  void SetStyle(TPagerStyle style);
  bool Vertical() const { return style_ == TPagerStyle::psRoundFlatVert; }
  int LeftGap() const { return leftGap_; }
  void SetLeftGap(int gap);
  TColor LightColor() const { return lightColor_; }
  void SetLightColor(TColor color) { lightColor_ = color; }
  int NumberOfLines() const { return numberOfLines_; }
  void SetNumberOfLines(int lines);
  bool AutoFreeItemData() const { return autoFreeItemData_; }
  void SetAutoFreeItemData(bool on) { autoFreeItemData_ = on; }
  bool SelectPageByTab() const { return selectPageByTab_; }
  void SetSelectPageByTab(bool on) { selectPageByTab_ = on; }
  const std::string& StyleFile() const { return styleFile_; }
  void SetStyleFile(const std::string& file) { styleFile_ = file; }
  TCanvasFont& Font() { return font_; }
  void SetAlign(TAlign align);
  TNotifyEvent OnChange;

  TSelector* SelectedSelector() const { return selected_; }
  int HeaderHeight() const { return headerHeight_; }
  int TabsRight() const { return tabsRight_; }
  bool Wrapped() const { return wrapped_; }
  // The selectors are made from the TPagerPage children (and not stored).
  bool GeneratedSelectors() const { return generated_; }
  const std::vector<TPagerPage*>& Pages() const { return pages_; }
  // Animation: the busy selectors' count and whether the timer runs.
  int BusyCount() const { return busyCount_; }

  // Places the selectors (see the layout rules).
  void LayoutSelectors();
  // The first visible selector whose bounds hold the point, or nullptr.
  TSelector* SelectorAt(TPoint point) const;
  // Beside or below the selectors.
  TRect PageRect() const;
  // The registered painter, else the style's own.
  IntfPtr<IPainter> Painter();
  void RenderBackground(TDeviceContext& dc, int width, int height) override;
  void Loaded() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPager");
    TBackground::AddClassNames(names);
  }
  void AdjustClientRect(TRect& rect) override;
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override { InvalidateSelected(); }
  void DoExit() override { InvalidateSelected(); }
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void DestroyWnd() override;

 private:
  friend class TSelector;
  friend class TSelectors;
  friend class TPagerPage;
  // Re-lays out, re-aligns and repaints (nothing while loading).
  void SelectorsChanged();
  void SelectorGone(TSelector* selector);
  void SelectorSelected(TSelector* selector);
  void BusyChanged(bool busy);
  void InvalidateSelected();
  void PageInserted(TPagerPage* page);
  void PageRemoved(TPagerPage* page);
  void PageCaptionChanged(TPagerPage* page);
  void RebuildFromPages();
  bool IsPage(const TControl* control) const;
  void JustifyRow(int first, int last, int rowHeight, int rightMargin);
  // A Tab from a control of the current page that leaves the page.
  bool TabOutOfPage(TShiftState shift);

  TSelectors selectors_{*this};
  TPagerStyle style_ = TPagerStyle::psRoundFlat;
  int leftGap_ = 0;
  TColor lightColor_ = kDefaultLightColor;
  int numberOfLines_ = 1;
  bool autoFreeItemData_ = true;
  bool selectPageByTab_ = true;
  std::string styleFile_;
  TCanvasFont font_;
  TSelector* selected_ = nullptr;
  int headerHeight_ = 0;
  int tabsRight_ = 0;
  bool wrapped_ = false;
  bool layingOut_ = false;
  int busyCount_ = 0;
  std::vector<TPagerPage*> pages_;
  bool generated_ = false;
};

}  // namespace kuv
