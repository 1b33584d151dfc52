#pragma once
// TGmPreview: the control that owns a page list and shows its current page
// as a sheet at a zoom (5 to 400 percent by default). The renderer uses it
// mostly as the owner of the list: pages, header, footer, margins, paper
// and canvas are reached through it.
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/scroll_box.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_paper_image.h"

namespace kuv {

// The screen cursors of the zoom tools.
constexpr TCursor crZoomIn = 101;
constexpr TCursor crZoomOut = 102;

enum class TGmZoomStyle { gmVariableZoom };
enum class TGmPagesPerSheet { gmOnePage, gmTwoPage, gmFourPage };

class TGmPreview : public TScrollBox {
 public:
  static constexpr int32_t kZoomIncrement = 10;

  TGmPreview();
  ~TGmPreview() override;

  TGmPageList& Pages() { return *pages_; }
  TGmPaperImage& PaperImage() { return *image_; }
  TGmCanvas& Canvas() { return pages_->Canvas(); }
  TGmHeader& Header() { return pages_->Header; }
  TGmFooter& Footer() { return pages_->Footer; }
  TGmMargins& Margins() { return pages_->Margins; }
  TGmPrinter& GmPrinter() { return pages_->GmPrinter; }
  TGmPageGrid PageGrid;
  TGmShadow Shadow;
  TGmPagesPerSheet PagesPerSheet = TGmPagesPerSheet::gmOnePage;
  TGmZoomStyle ZoomStyle = TGmZoomStyle::gmVariableZoom;
  int32_t ZoomIncrement = kZoomIncrement;
  // Set and read by the report renderer only.
  bool SuppressFrameOnCurrentPage = false;

  // The class name, " v" and the version.
  std::string About() const;

  // Delegated to the page list.
  TGmPage& NewPage() { return pages_->NewPage(); }
  void BeginUpdate();
  void EndUpdate();
  // Forgets the shown page first; always clears the resources.
  void Clear(bool keepEmpty = false);
  void FirstPage() { SetCurrentPage(1); }
  void SaveToStream(TStream& stream) { pages_->SaveToStream(stream); }
  void SetCustomPageSize(int32_t unit, Extended width, Extended height);
  void ApplyPrinterSettings() { pages_->ApplyPrinterSettings(); }
  TGmValueRect& HeaderArea() { return pages_->HeaderArea(); }
  TGmValueRect& FooterArea() { return pages_->FooterArea(); }
  TGmValueRect& BodyArea() { return pages_->BodyArea(); }
  Extended BodyWidth(int32_t unit);
  Extended BodyHeight(int32_t unit);
  int32_t CurrentPage() const { return pages_->CurrentPage(); }
  TGmPage& CurrentPageObject() const { return pages_->CurrentPageObject(); }
  int32_t PageCount() const { return pages_->Count(); }
  TGmPage& Page(int32_t n) const { return pages_->Page(n); }
  void SetCurrentPage(int32_t n) { pages_->SetCurrentPage(n); }
  void MarkCurrentPage() { pages_->MarkCurrentPage(); }
  void SetPageStoreMode(bool on) { pages_->SetPageStoreMode(on); }
  TGmPaperSize PaperSize() const { return pages_->PaperSize(); }
  void SetPaperSize(TGmPaperSize size) { pages_->SetPaperSize(size); }
  TGmOrientation Orientation() const { return pages_->Orientation(); }
  void SetOrientation(TGmOrientation orientation);
  void SetShadow(const TGmShadow& shadow) { Shadow.Assign(shadow); }

  // The current page's object at the point, nullptr when none.
  TGmBaseObject* ObjectAt(int32_t unit, Extended x, Extended y);

  int32_t Zoom() const { return image_->Zoom; }
  // Clamped to MinZoom ... MaxZoom; keeps the scroll position as percentages.
  void SetZoom(int32_t zoom);
  int32_t MinZoom() const { return minZoom_; }
  int32_t MaxZoom() const { return maxZoom_; }
  void SetMinZoom(int32_t zoom);
  void SetMaxZoom(int32_t zoom);
  // The sheet's extent at the zoom plus the gutter, per axis.
  TPoint ScrollRanges() const;
  // Sets the ranges (the paper image takes at least the client area).
  void RecalcScrollRanges();
  // Page up and down move by ten increments, home and end to the edges,
  // the arrows by one; the vertical bar when it shows, else the horizontal.
  void ScrollByKey(uint16_t key);
  // One increment down for a negative delta, up otherwise.
  void ScrollByWheel(int delta);

  // The form property "MarginValues".
  std::string MarginValues() const { return pages_->Margins.MarginValuesText(); }
  void SetMarginValues(const std::string& text) { pages_->Margins.SetMarginValuesText(text); }

  std::function<void(TGmPreview&)> OnNewPage, OnPageChanged, OnClear;
  // The area of the header or footer, and the canvas.
  std::function<void(TGmPreview&, TGmValueRect&, TGmCanvas&)> OnDrawHeader, OnDrawFooter;
  std::function<void(TGmPreview&, TGmBaseObject&)> OnObjectMouseDown;
  TGmPageMouseEvent OnPageMouseDown;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TGmPreview");
    TScrollBox::AddClassNames(names);
  }
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;

 private:
  void ShowCurrentPage();
  void NewPageAdded();
  void PageMouseDown(TMouseButton button, TShiftState shift, Extended x, Extended y);
  // The bar the keys and the wheel move.
  TScrollBarKind KeyBar();

  std::unique_ptr<TGmPageList> pages_;
  std::unique_ptr<TGmPaperImage> image_;
  int32_t minZoom_ = 5, maxZoom_ = 400;
};

// Registers the zoom cursors (done by every preview; the shapes are drawn here).
void RegisterZoomCursors();

}  // namespace kuv
