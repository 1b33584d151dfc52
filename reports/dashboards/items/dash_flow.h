#pragma once
// TMDODashFlow: the column flow of captions and values that shows one
// record of a recordset, the current one, as the header item and card
// items of a dashboard do. Values are formatted by the data type of their
// item; memo texts and pictures come from the record's blob streams. The
// flow scrolls vertically with a scroll bar of its own (also while a field
// is dragged near its top or bottom edge) and paints its group captions
// and item frames with translucent lines over whatever lies behind it.
#include <memory>
#include <string>

#include "client/ui/painter_interfaces.h"
#include "reports/model/md_column_flow_layout.h"

namespace kuv {
class TGraphicScrollBar;
class TkuvRecordset;
class TStream;
}  // namespace kuv

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashFlow : public TMDColumnFlowLayout, public IBackgroundOwner {
 public:
  // How close to the top or bottom edge a dragged field scrolls the flow,
  // and the step of that scrolling.
  static constexpr int32_t kDragScrollBand = 20;
  static constexpr uint32_t kDragScrollInterval = 200;

  TMDODashFlow();
  ~TMDODashFlow() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return TMDColumnFlowLayout::AddRef(); }
  int32_t Release() override { return TMDColumnFlowLayout::Release(); }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // Not owned; the flow shows its current record. A recordset given reads
  // its long fields with each record, so memo texts are there to show.
  void SetRecordset(TkuvRecordset* recordset);
  TkuvRecordset* Recordset() const { return recordset_; }
  using TMDColumnFlowLayout::SetAutoHeight;

  // The value of the item in the current record, as text of its data type.
  std::string GetDisplayText(TMDColumnFlowLayoutItem& item);
  // The blob of a blob item in the current record; nullptr for any other
  // item or a null field.
  std::unique_ptr<TStream> GetImageStream(TMDColumnFlowLayoutItem& item);

  std::string GetTypeName() override { return "dash.card"; }
  // The first page on the logical parent chain.
  TMDPageLayout* GetPage() override;
  void SelectInPage() override;
  void SetScrollFlag(bool value) override;
  // Lays out (and with a canvas paints) the items scrolled by the scroll
  // bar's position; lays out once more when the scroll bar came or went.
  void PaintItems(TCanvas* canvas, const TRect& rect) override;
  void PaintGroupCaption(const std::string& text, TCanvas& canvas, const TRect& rect) override;
  void PaintItemFrame(TCanvas& canvas, const TRect& rect) override;
  std::string GetItemText(TMDColumnFlowLayoutItem& item) override { return GetDisplayText(item); }
  std::string GetItemStream(TMDColumnFlowLayoutItem& item) override;

  // A dragged field near the top or bottom edge (screen coordinates)
  // scrolls the flow; a drop stops it.
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

  // IBackgroundOwner: children see the flow's own background.
  void CopyBackground(TDeviceContext* dc, const TRect& rect) override;
  bool UsesCache() override { return false; }
  bool IsTranslucent() override { return true; }

  // The flow got the focus.
  kuv::TNotifyEvent OnEnter;

  TGraphicScrollBar& ScrollBar() const { return *scrollBar_; }
  TTimer& DragScrollTimer() const { return *dragTimer_; }
  // -1 up, 0 none, 1 down.
  int32_t DragScrollDirection() const { return dragDirection_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashFlow");
    TMDColumnFlowLayout::AddClassNames(names);
  }
  void BoundsChanged() override;
  void Moved() override;
  void DoEnter() override {
    TMDColumnFlowLayout::DoEnter();
    if (OnEnter) OnEnter(this);
  }

 private:
  // The pixels one position of the scroll bar moves: a sixtieth of the
  // screen's height.
  static int32_t ScrollStep();
  void LayOutScrolled(TRect& rect);
  void SetDragDirection(int32_t direction);
  void DragScrollTick();
  void ScrollBarChanged();

  TkuvRecordset* recordset_ = nullptr;
  std::unique_ptr<TGraphicScrollBar> scrollBar_;
  bool relayoutPending_ = false;
  TTimer* dragTimer_ = nullptr;
  int32_t dragDirection_ = 0;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
