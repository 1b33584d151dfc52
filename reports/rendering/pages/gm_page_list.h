#pragma once
// TGmPageList: the pages of a native page output (1-based here), with one
// header, footer, margin set, paper size, orientation and resource table
// shared by all. SaveToStream writes the page section:
//   1. a tag bag: "V" extended 2.96 (the format version), "O" integer
//      orientation, "PS" string paper size name, "PW" and "PH" extended page
//      width and height in inches, "NP" integer page count, "HM" boolean
//      page-store mode;
//   2. the resource table;
//   3. header, then footer: per caption (left, centre, right) a tag bag
//      {"T": caption} and a font record; a tag bag {"VS": Visible, "SL":
//      ShowLine, "HT": stored height in inches}; a pen record;
//   4. margins: a tag bag {"MV": (left, top, right, bottom) inches, "CLM":
//      ClipMargins}, then a pen record of their pen;
//   5. the pages in order: with "HM" a 32-bit byte count and the stored page
//      record (0 alone for a page never stored), without it the page records.
#include <functional>
#include <memory>
#include <vector>

#include "reports/rendering/pages/gm_header_footer.h"
#include "reports/rendering/pages/gm_margins.h"
#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pages/gm_printer.h"
#include "reports/rendering/pages/gm_resource_table.h"

namespace kuv {

class TGmCanvas;

// Where drawing coordinates start.
enum TGmCoordsRelative : int32_t { gmFromPage = 0, gmFromPrinterMargins, gmFromUserMargins, gmFromHeaderLine };

// ReorderObject's moves.
enum TGmOrderChange : int32_t { gmToEnd = 0, gmForward = 1, gmBackward = 2, gmToStart = 3 };

class TGmPageList {
 public:
  static constexpr double kFormatVersion = 2.96;
  static constexpr int32_t kPageStoreBuffer = 17476;

  TGmPageList();
  ~TGmPageList();
  TGmPageList(const TGmPageList&) = delete;
  TGmPageList& operator=(const TGmPageList&) = delete;

  TGmResourceTable Resources;
  TGmPrinter GmPrinter;
  TGmHeader Header;
  TGmFooter Footer;
  TGmMargins Margins{GmPrinter};
  TGmValueRect UsableArea;
  TGmCanvas& Canvas() { return *canvas_; }

  int32_t Count() const { return int32_t(pages_.size()); }
  // 1-based; outside 1 ... Count raises "List index out of bounds (<n>)".
  TGmPage& Page(int32_t n) const;
  int32_t PageNumberOf(const TGmPage& page) const;
  int32_t CurrentPage() const { return currentPage_; }
  TGmPage& CurrentPageObject() const { return Page(currentPage_); }
  TGmOrientation Orientation() const { return orientation_; }
  TGmPaperSize PaperSize() const { return paperSize_; }
  Extended PageWidth() const { return pageWidth_; }
  Extended PageHeight() const { return pageHeight_; }
  bool PageStoreMode() const { return pageStoreMode_; }
  void SetPageStoreMode(bool on) { pageStoreMode_ = on; }
  TStream& PageStore() { return *pageStore_; }

  TGmPage& NewPage() { return InsertPage(-1); }
  // Appends (index -1) or inserts at the 0-based index.
  TGmPage& InsertPage(int32_t index);
  // Moves the object by the offset of coordsRelativeTo and adds it to the current page.
  TGmBaseObject& AddObject(std::unique_ptr<TGmBaseObject> object, TGmCoordsRelative coordsRelativeTo);
  // Moves an object of the current page (nothing when it is not there).
  void ReorderObject(TGmBaseObject& object, int32_t how);
  TGmValueRect& BodyArea();
  TGmValueRect& HeaderArea();
  TGmValueRect& FooterArea();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Frees the pages and empties the page store; with clearResources also
  // the resources; without keepEmpty adds a first page.
  void Clear(bool keepEmpty = false, bool clearResources = true);
  void SetCurrentPage(int32_t n);
  void SetOrientation(TGmOrientation orientation);
  void SetPaperSize(TGmPaperSize size);
  void SetCustomPageSize(int32_t unit, Extended width, Extended height);
  void ApplyPrinterSettings();
  void MarkCurrentPage() { CurrentPageObject().PageMark = true; }
  void SaveToStream(TStream& stream);

  // The margins applied to a page (the printer's with UsePrinterMargins).
  TGmExtRect AppliedMargins(const TGmPage& page) const { return Margins.Applied(page.Orientation); }
  // A page taken as it is (the section reader's), appended last.
  TGmPage& AppendLoadedPage(std::unique_ptr<TGmPage> page);
  // Sets paper size, orientation and page size without touching the pages.
  void SetPaper(TGmPaperSize size, TGmOrientation orientation, Extended width, Extended height);

  std::function<void()> OnClear, OnHeaderFooterChange, OnNewPage, OnOrientationChanged, OnChange, OnMarginsChange,
      OnPageChanging, OnPagesChange, OnPageChanged, OnPaperSizeChanged;

 private:
  friend class TGmPage;
  bool Updating() const { return updateCount_ > 0; }
  void Fire(const std::function<void()>& event, bool heldByUpdate = true) const;
  void Changed() const { Fire(OnChange); }
  void RefreshPaperSize();
  void BindPage(TGmPage& page);
  void StoreFinishedPages();
  void SetArea(Extended left, Extended top, Extended right, Extended bottom);
  // The page's size and the applied margins of the current page.
  TGmExtPoint CurrentSize() const;
  void WriteHeaderFooter(TStream& stream, const TGmHeaderFooter& frame) const;
  void WritePages(TStream& stream);

  std::vector<std::unique_ptr<TGmPage>> pages_;
  std::unique_ptr<TGmCanvas> canvas_;
  std::unique_ptr<TStream> pageStore_;
  int32_t currentPage_ = 0;
  TGmOrientation orientation_ = TGmOrientation::gmPortrait;
  TGmPaperSize paperSize_ = TGmPaperSize::A4;
  Extended pageWidth_ = 0, pageHeight_ = 0;
  int updateCount_ = 0;
  bool pageStoreMode_ = false;
};

}  // namespace kuv
