#pragma once
// TMDColumnFlowLayout: a flow that shows its items like a form, a caption
// and a value each, in lines across a grid of 200-pixel columns, with the
// caption left of the value or above it; groups stack under their captions.
// It measures with the items' styles, arranges on every size change and
// item change, reports the height its content needs, paints itself for
// the designer and the preview, and shows long values in a hint window.
#include <memory>
#include <string>
#include <vector>

#include "client/framecontrols/html_hint_window.h"
#include "platform/controls/timer.h"
#include "reports/model/md_column_flow_item.h"
#include "reports/model/md_page_flow_layout.h"

namespace kuv::Reports {

class TMDColumnFlowLayout : public TMDPageFlowLayout {
 public:
  static constexpr int kColumnWidth = 200;
  static constexpr int kGroupBand = 25;
  static constexpr int kFirstGroupBand = 17;
  // The height of the caption band of the group at index: the first group's is lower.
  static int GroupBandHeight(int index) { return index == 0 ? kFirstGroupBand : kGroupBand; }

  TMDColumnFlowLayout();
  ~TMDColumnFlowLayout() override;

  bool CaptionAbove() const { return captionAbove_; }
  // Stores a changed value and arranges again.
  void SetCaptionAbove(bool value);
  bool ScrollFlag() const { return scrollFlag_; }
  bool AutoHeight() const { return autoHeight_; }
  int32_t ContentHeight() const { return contentHeight_; }
  int32_t LineSpacing = 1;

  // The column flow's virtual operations.
  virtual void SetScrollFlag(bool value) { scrollFlag_ = value; }
  // Places the items inside rect and sets its bottom to the content's
  // bottom. The renderer's evaluator decides conditional styles per value;
  // without one every conditional style applies.
  virtual void ArrangeItems(const TMDConditionEvaluator* evaluator, TRect& rect);
  // Paints the items (laid out already) that lie in rect; without a canvas
  // nothing here, descendants that lay out while painting only measure.
  virtual void PaintItems(TCanvas* canvas, const TRect& rect);
  virtual void PaintBackground(TCanvas& canvas);
  virtual void PaintFocusFrame(TCanvas&) {}
  virtual void PaintGroupCaption(const std::string& text, TCanvas& canvas, const TRect& rect);
  virtual void PaintItemFrame(TCanvas& canvas, const TRect& rect) { canvas.Rectangle(rect); }
  // The value shown for an item (empty here).
  virtual std::string GetItemText(TMDColumnFlowLayoutItem&) { return {}; }
  // The picture bytes of a blob item (none here).
  virtual std::string GetItemStream(TMDColumnFlowLayoutItem&) { return {}; }

  void ArrangeInClient(const TMDConditionEvaluator* evaluator);
  // Size of an item's caption (caption) or value, on the thread's measuring context.
  TPoint MeasureItem(TMDColumnFlowLayoutItem& item, bool caption, const TMDConditionEvaluator* evaluator);
  void AdjustSize() override;
  void StylesChanged() override;
  void Changed() override;
  TMDColumnFlowLayoutList& FlowItems() const { return static_cast<TMDColumnFlowLayoutList&>(Items()); }
  THTMLHintWindow& HintWindow() const { return *hintWindow_; }
  TTimer& HintTimer() const { return *hintTimer_; }
  void ShowValueHint(TMDColumnFlowLayoutItem* item, TPoint screenPoint);
  void HideValueHint();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDColumnFlowLayout");
    TMDPageFlowLayout::AddClassNames(names);
  }
  void SetAutoHeight(bool value) { autoHeight_ = value; }
  void BoundsChanged() override;
  void Paint() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;

 private:
  struct TCursor {
    int32_t Column = 0;
    int32_t LineHeight = 0;
    int32_t Y = 0;
  };
  struct TGrid {
    std::vector<int32_t> Stops;
    int32_t FirstLeft = 0;
    int32_t Limit = 0;
    int32_t MaxCaption = 0;
  };
  int32_t MeasureSizes(const TMDConditionEvaluator* evaluator, const TRect& rect);
  TGrid MakeGrid(const TRect& rect, int32_t maxCaption) const;
  void PlaceItem(TMDColumnFlowLayoutItem& item, const TGrid& grid, TCursor& cursor);
  void AdvanceCursor(TMDColumnFlowLayoutItem& item, const TGrid& grid, TCursor& cursor);
  void NewLine(TCursor& cursor, bool spacing);
  void PaintGroup(TCanvas& canvas, TMDLayoutGroupItem& group, int index, const TRect& visible);
  void PaintItem(TCanvas& canvas, TMDColumnFlowLayoutItem& item);
  void PaintValue(TCanvas& canvas, TMDColumnFlowLayoutItem& item, const TRect& area, bool captionLeft);
  void PaintEmpty(TCanvas& canvas);
  void PaintBorder(TCanvas& canvas);
  TRect ItemBox(const TMDLayoutItem& item) const;

  bool captionAbove_ = false;
  THTMLHintWindow* hintWindow_;
  TTimer* hintTimer_;
  bool scrollFlag_ = false;
  bool autoHeight_ = false;
  int32_t contentHeight_ = 0;
  TPoint lastMouse_{-1, -1};
  struct TValueMetrics {
    const TDeviceContext* DC = nullptr;  // the measuring context they were taken on
    TCanvasFont Font;
    int32_t LetterWidth = 0;
    int32_t DigitWidth = 0;
    int32_t LineHeight = 0;
  } valueMetrics_;
};

}  // namespace kuv::Reports
