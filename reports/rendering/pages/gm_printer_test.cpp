#include "reports/rendering/pages/gm_printer.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(GmPrinter, WithoutPrintersAnswersTheFixedDevice) {
  TGmPrinter printer;
  const TGmPrinterInfo& info = printer.Info();
  EXPECT_FALSE(info.HasPrinter());
  EXPECT_EQ(info.MarginsInches(TGmOrientation::gmPortrait),
            (TGmPrinterMargins{65.0L / 300, 50.0L / 300, 58.0L / 300, 50.0L / 300}));
  EXPECT_EQ(info.MarginsPixels(TGmOrientation::gmLandscape), (TGmPrinterMargins{50, 58, 50, 65}));
  EXPECT_EQ(printer.PaperSizeInches(gmInches), (TGmExtPoint{2481.0L / 300, 3507.0L / 300}));
  EXPECT_EQ(info.PrintableWidth(), 2358);
  EXPECT_EQ(info.PrintableHeight(), 3407);
  EXPECT_EQ(info.OrientationCapability(), 1);
  EXPECT_EQ(info.ScreenRatio(), 96.0L / 300);
  EXPECT_EQ(printer.PrinterPaperSize(), TGmPaperSize::Custom);
  EXPECT_EQ(printer.Title, "<document>");
  printer.SetPrintCopies(4);
  printer.SetPrintQuality(TGmPrintQuality::gmHigh);
  EXPECT_EQ(printer.PrintCopies(), 1);
  EXPECT_EQ(printer.PrintQuality(), TGmPrintQuality::gmMedium);
  EXPECT_EQ(printer.Duplex(), TGmDuplexType::gmSimplex);
  EXPECT_FALSE(printer.Collate());
}

TEST(GmPrinter, DriverPaperCodes) {
  struct Case {
    int32_t Code;
    TGmPaperSize Size;
  } cases[] = {{1, TGmPaperSize::Letter}, {9, TGmPaperSize::A4},  {13, TGmPaperSize::B5},
               {28, TGmPaperSize::C5},    {70, TGmPaperSize::A6}, {2, TGmPaperSize::Custom},
               {0, TGmPaperSize::Custom}, {-9, TGmPaperSize::Custom}};
  for (const Case& c : cases) EXPECT_EQ(PaperSizeOfDriverCode(c.Code), c.Size) << c.Code;
}

}  // namespace
}  // namespace kuv
