#pragma once
// TGmPaperImage: the child of a preview that shows one page as a sheet of
// paper at a zoom, with its margins, grid and shadow. The page is drawn in
// logical units of 600 per inch mapped onto the sheet.
#include <functional>

#include "platform/controls/custom_control.h"
#include "reports/rendering/pages/gm_page_decorations.h"
#include "reports/rendering/pages/gm_page_list.h"

namespace kuv {

using TGmPageMouseEvent = std::function<void(TControl*, TMouseButton, TShiftState, Extended, Extended)>;

class TGmPaperImage : public TGraphicControl {
 public:
  static constexpr int32_t kPageResolution = 600;

  TGmPaperImage();

  TRect Gutter{30, 30, 30, 30};  // free space on each side
  int32_t Zoom = 20;             // percent
  bool DrawContent = true;
  TGmPageGrid* PageGrid = nullptr;
  TGmShadow* Shadow = nullptr;
  TGmMargins* Margins = nullptr;
  TGmValuePoint MousePos, DragPos;  // inches

  TGmPage* Page() const { return page_; }
  // The page shown (nullptr: none) and its size in inches.
  void SetPage(TGmPage* page);
  void BeginUpdate() { ++updateCount_; }
  // Repaints when the last update ends.
  void EndUpdate();
  // The sheet in client pixels.
  TRect SheetRect() const;
  // The sheet's size in pixels at 96 per inch at the zoom.
  TPoint SheetSize() const;
  // A client position in page inches.
  TGmExtPoint PageInches(int32_t x, int32_t y) const;

  TGmPageMouseEvent OnPageMouseDown, OnPageMouseUp;
  std::function<void(TControl*, TShiftState, Extended, Extended)> OnPageMouseMove;
  std::function<void(TControl*, TCanvas&)> OnAfterPaint;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TGmPaperImage");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  TRect MarginRect(int32_t r);
  void DrawMargins(TCanvas& canvas);
  void DrawGrid(TCanvas& canvas);
  void DrawShadow(TDeviceContext& dc, const TRect& sheet);

  TGmPage* page_ = nullptr;
  TGmExtPoint pageSize_;
  int updateCount_ = 0;
};

}  // namespace kuv
