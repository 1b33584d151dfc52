#pragma once
// TMDMasterPageLayout: the one page of a report document that carries the
// paper (size, orientation, margins in millimetres), the page limit of a
// rendering run and the header and footer options. Its width follows the
// paper at the screen's resolution.
//
// The report's "page" element: the page's content (headers, body table),
// then these attributes as decimal integers, then the child "margins":
//   pagesize, useprinterpage, orientation
//   pagewidth, pageheight    tenths of a millimetre (custom paper)
//   maxpages                 missing or not a number reads 500
//   showfooter, showheader, endonbreak, nofilter
// Other attributes read 0 when missing; text that is no integer raises.
#include <cstdint>

#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

enum class TMDPaperSize : uint8_t {
  A3, A4, A5, A6, B5, C5, Legal, Letter, Custom, B4,
  Envelope_09, Envelope_10, Envelope_11, Envelope_12, Envelope_14, Tabloid, Ledger, Executive
};
enum class TMDOrientation : uint8_t { mdoPortrait, mdoLandscape };
enum class TShowOption : uint8_t { soDefault, soComplete, soBasic, soHide };

// The paper's width and height in tenths of a millimetre, portrait; custom
// paper from its size in millimetres.
TPoint PaperTenths(TMDPaperSize size, double customWidth, double customHeight);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"  // as TMDPageLayout
class TMDMasterPageLayout : public TMDPageLayout {
 public:
  TMDMasterPageLayout();

  TMDPaperSize PageSize() const { return pageSize_; }
  void SetPageSize(TMDPaperSize value);
  bool UsePrinterPage = false;
  // Copies the four values into the page margins (the page relays out).
  void SetMargins(IMDRect& margins);
  TMDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TMDOrientation value);
  double PageWidth() const { return pageWidth_; }
  void SetPageWidth(double value);
  double PageHeight() const { return pageHeight_; }
  void SetPageHeight(double value);
  int32_t MaxPages = 500;
  TShowOption ShowHeader = TShowOption::soDefault;
  TShowOption ShowFooter = TShowOption::soDefault;
  bool EndOnBreak() const { return endOnBreak_; }
  void SetEndOnBreak(bool value) { endOnBreak_ = value; }
  bool NoFilter() const { return noFilter_; }
  void SetNoFilter(bool value) { noFilter_ = value; }
  // Tenths of a millimetre.
  int32_t PaperWidth() const { return paperWidth_; }
  int32_t PaperHeight() const { return paperHeight_; }

  // The paper from the table; the control's width from the paper.
  virtual void UpdatePageSize();

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDMasterPageLayout");
    TMDPageLayout::AddClassNames(names);
  }

 private:
  TMDPaperSize pageSize_ = TMDPaperSize::A4;
  TMDOrientation orientation_ = TMDOrientation::mdoPortrait;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  bool endOnBreak_ = false;
  bool noFilter_ = false;
  int32_t paperWidth_ = 0;
  int32_t paperHeight_ = 0;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
