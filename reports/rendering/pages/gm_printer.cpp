#include "reports/rendering/pages/gm_printer.h"

namespace kuv {

TGmPaperSize PaperSizeOfDriverCode(int32_t code) {
  static const struct {
    int32_t Code;
    TGmPaperSize Size;
  } kCodes[] = {{1, TGmPaperSize::Letter},       {3, TGmPaperSize::Tabloid},      {4, TGmPaperSize::Ledger},
                {5, TGmPaperSize::Legal},        {7, TGmPaperSize::Executive},    {8, TGmPaperSize::A3},
                {9, TGmPaperSize::A4},           {11, TGmPaperSize::A5},          {12, TGmPaperSize::B4},
                {13, TGmPaperSize::B5},          {19, TGmPaperSize::Envelope_09}, {20, TGmPaperSize::Envelope_10},
                {21, TGmPaperSize::Envelope_11}, {22, TGmPaperSize::Envelope_12}, {23, TGmPaperSize::Envelope_14},
                {28, TGmPaperSize::C5},          {70, TGmPaperSize::A6}};
  for (const auto& entry : kCodes)
    if (entry.Code == code) return entry.Size;
  return TGmPaperSize::Custom;
}

TGmPrinterMargins TGmPrinterInfo::MarginsPixels(TGmOrientation orientation) const {
  const int32_t* o = offsets_;
  if (orientation == TGmOrientation::gmLandscape) return {Extended(o[1]), Extended(o[2]), Extended(o[3]), Extended(o[0])};
  return {Extended(o[0]), Extended(o[1]), Extended(o[2]), Extended(o[3])};
}

TGmPrinterMargins TGmPrinterInfo::MarginsInches(TGmOrientation orientation) const {
  TGmPrinterMargins m = MarginsPixels(orientation);
  return {m.Left / ppiX_, m.Top / ppiY_, m.Right / ppiX_, m.Bottom / ppiY_};
}

TGmExtPoint TGmPrinter::PaperSizeInches(int32_t unit) const {
  return ConvertPoint(gmInches, unit, {info_.PageWidthInches(), info_.PageHeightInches()});
}

}  // namespace kuv
