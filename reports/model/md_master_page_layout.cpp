/*
 * Turns paper size and orientation into the page control's width and stores the page's settings in
 * XML. The setters for size, orientation and custom measures all end in UpdatePageSize, which
 * recomputes the paper in tenths of a millimetre and then the width in pixels. Custom measures are
 * kept in millimetres and written as tenths.
 */
#include "reports/model/md_master_page_layout.h"

#include "platform/core/exception.h"
#include "reports/model/md_round.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// Portrait sizes in tenths of a millimetre, in the order of TMDPaperSize
// (the custom entry is computed).
constexpr TPoint kPapers[] = {
    {2970, 4200}, {2100, 2970}, {1485, 2100}, {1050, 1480}, {1758, 2499}, {1621, 2291},
    {2159, 3556}, {2159, 2794}, {0, 0},       {2500, 3540}, {960, 2230},  {1062, 2316},
    {1046, 2637}, {3160, 2794}, {3683, 2824}, {2794, 4318}, {4318, 2794}, {1814, 2570},
};

// Accepts 0 up to and including last, so last must be the enum's highest value. For the paper size
// that is Executive, 17, and 18 raises an error instead of becoming an invalid index into kPapers.
template <class E>
E EnumAttribute(TXmlElement element, const char* name, E last) {
  const int32_t value = XmlIntegerAttribute(element, name);
  if (value < 0 || value > static_cast<int32_t>(last))
    throw Exception(BadIntegerAttributeText(element, name));
  return static_cast<E>(value);
}

}  // namespace

TPoint PaperTenths(TMDPaperSize size, double customWidth, double customHeight) {
  if (size == TMDPaperSize::Custom) return {MDRound(customWidth * 10), MDRound(customHeight * 10)};
  return kPapers[static_cast<size_t>(size)];
}

TMDMasterPageLayout::TMDMasterPageLayout() {
  Margins().AssignRect({10, 10, 10, 10});
  // In a constructor this virtual call runs the version of this class, even when a descendant
  // overrides it.
  UpdatePageSize();
}

void TMDMasterPageLayout::UpdatePageSize() {
  const TPoint paper = PaperTenths(pageSize_, pageWidth_, pageHeight_);
  paperWidth_ = paper.X;
  paperHeight_ = paper.Y;
  // The stored paper stays portrait; landscape just takes its height as the width. A4 upright
  // gives 210 mm and 794 pixels at 96 per inch, on its side 297 mm and 1123 pixels. The control's
  // height is passed through unchanged.
  const double millimetres = (orientation_ == TMDOrientation::mdoLandscape ? paperHeight_ : paperWidth_) / 10.0;
  TControl::SetBounds(Left(), Top(), MDRound(96 / 25.4 * millimetres), Height());
}

void TMDMasterPageLayout::SetPageSize(TMDPaperSize value) {
  pageSize_ = value;
  UpdatePageSize();
}

void TMDMasterPageLayout::SetOrientation(TMDOrientation value) {
  orientation_ = value;
  UpdatePageSize();
}

void TMDMasterPageLayout::SetPageWidth(double value) {
  pageWidth_ = value;
  UpdatePageSize();
}

void TMDMasterPageLayout::SetPageHeight(double value) {
  pageHeight_ = value;
  UpdatePageSize();
}

void TMDMasterPageLayout::SetMargins(IMDRect& margins) {
  TMDRect& own = Margins();
  // The values are copied one by one through the setters; the caller's rectangle is not kept.
  own.SetLeft(margins.GetLeft());
  own.SetTop(margins.GetTop());
  own.SetRight(margins.GetRight());
  own.SetBottom(margins.GetBottom());
}

void TMDMasterPageLayout::SaveToXML(TXmlElement element) {
  TMDPageLayout::SaveToXML(element);
  const auto put = [&element](const char* name, int32_t value) { element.SetAttribute(name, std::to_string(value)); };
  put("pagesize", static_cast<int32_t>(pageSize_));
  put("useprinterpage", UsePrinterPage ? 1 : 0);
  put("orientation", static_cast<int32_t>(orientation_));
  put("pagewidth", MDRound(pageWidth_ * 10));
  put("pageheight", MDRound(pageHeight_ * 10));
  put("maxpages", MaxPages);
  put("showfooter", static_cast<int32_t>(ShowFooter));
  put("showheader", static_cast<int32_t>(ShowHeader));
  put("endonbreak", endOnBreak_ ? 1 : 0);
  put("nofilter", noFilter_ ? 1 : 0);
  Margins().SaveToXML(element.AppendElement("margins"));
}

void TMDMasterPageLayout::LoadFromXML(TXmlElement element) {
  // Both measures are assigned directly, before SetPageSize, so that its update already finds them
  // when the paper is custom. A stored 1485 reads as 148.5 mm.
  pageWidth_ = XmlIntegerAttribute(element, "pagewidth") / 10.0;
  pageHeight_ = XmlIntegerAttribute(element, "pageheight") / 10.0;
  SetPageSize(EnumAttribute(element, "pagesize", TMDPaperSize::Executive));
  UsePrinterPage = XmlIntegerAttribute(element, "useprinterpage") != 0;
  SetOrientation(EnumAttribute(element, "orientation", TMDOrientation::mdoLandscape));
  MaxPages = element.IntAttribute("maxpages", 500);
  if (const TXmlElement margins = FindChildElement(element, "margins")) Margins().LoadFromXML(margins);
  ShowFooter = EnumAttribute(element, "showfooter", TShowOption::soHide);
  ShowHeader = EnumAttribute(element, "showheader", TShowOption::soHide);
  SetEndOnBreak(XmlIntegerAttribute(element, "endonbreak") != 0);
  SetNoFilter(XmlIntegerAttribute(element, "nofilter") != 0);
  // The content is loaded last, when paper width, orientation and margins are already in place.
  TMDPageLayout::LoadFromXML(element);
}

}  // namespace kuv::Reports
