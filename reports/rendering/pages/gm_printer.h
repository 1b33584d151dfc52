#pragma once
// The printer facts that page geometry needs. No printer exists here, so
// the info is always the fixed device: A4 at 300 pixels per inch, 2481 x
// 3507 pixels, printable area offset 65 left, 50 top, 58 right, 50 bottom,
// orientation capability 1. Device settings answer their defaults and
// setting them changes nothing.
#include <cstdint>
#include <string>

#include "reports/rendering/pages/gm_units.h"

namespace kuv {

enum class TGmOrientation : int32_t { gmPortrait = 0, gmLandscape = 1 };

enum class TGmPaperSize {
  A3, A4, A5, A6, B4, B5, C5, Legal, Letter, Envelope_09, Envelope_10, Envelope_11, Envelope_12, Envelope_14,
  Tabloid, Ledger, Executive, Custom
};

// The paper size of a driver's paper code; Custom for any code without one.
TGmPaperSize PaperSizeOfDriverCode(int32_t code);

enum class TGmDuplexType { gmSimplex, gmHorzDuplex, gmVertDuplex };
enum class TGmPrintColor { gmColor, gmMonochrome };
enum class TGmDitherType { gmNone, gmCourse, gmFine, gmLineArt, gmGrayScale };
enum class TGmPrintQuality { gmDraft, gmLow, gmMedium, gmHigh };

// Left, top, right and bottom.
struct TGmPrinterMargins {
  Extended Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGmPrinterMargins&) const = default;
};

class TGmPrinterInfo {
 public:
  static constexpr int32_t kScreenPpi = 96;

  // Offsets in device pixels; in landscape rotated so that left takes the
  // top offset, top the right, right the bottom and bottom the left.
  TGmPrinterMargins MarginsPixels(TGmOrientation orientation) const;
  // The offsets over the horizontal (left, right) and vertical (top, bottom) resolution.
  TGmPrinterMargins MarginsInches(TGmOrientation orientation) const;
  int32_t PixelsPerInchX() const { return ppiX_; }
  int32_t PixelsPerInchY() const { return ppiY_; }
  Extended PageWidthInches() const { return Extended(physicalWidth_) / ppiX_; }
  Extended PageHeightInches() const { return Extended(physicalHeight_) / ppiY_; }
  int32_t PrintableWidth() const { return physicalWidth_ - offsets_[0] - offsets_[2]; }
  int32_t PrintableHeight() const { return physicalHeight_ - offsets_[1] - offsets_[3]; }
  int32_t PrinterOrientation() const { return 0; }
  int32_t OrientationCapability() const { return 1; }
  // Screen pixels per inch over the printer's horizontal resolution.
  Extended ScreenRatio() const { return Extended(kScreenPpi) / ppiX_; }
  bool HasPrinter() const { return false; }

 private:
  int32_t physicalWidth_ = 2481, physicalHeight_ = 3507;
  int32_t offsets_[4] = {65, 50, 58, 50};
  int32_t ppiX_ = 300, ppiY_ = 300;
};

class TGmPrinter {
 public:
  const TGmPrinterInfo& Info() const { return info_; }
  // The paper's width and height in the unit.
  TGmExtPoint PaperSizeInches(int32_t unit) const;
  TGmPaperSize PrinterPaperSize() const { return TGmPaperSize::Custom; }

  std::string Title = "<document>";
  bool ReversePrintOrder = false;

  bool Collate() const { return false; }
  void SetCollate(bool) {}
  int32_t PrintCopies() const { return 1; }
  void SetPrintCopies(int32_t) {}
  TGmPrintColor PrintColor() const { return TGmPrintColor::gmColor; }
  void SetPrintColor(TGmPrintColor) {}
  TGmDitherType DitherType() const { return TGmDitherType::gmNone; }
  void SetDitherType(TGmDitherType) {}
  TGmDuplexType Duplex() const { return TGmDuplexType::gmSimplex; }
  void SetDuplex(TGmDuplexType) {}
  TGmPrintQuality PrintQuality() const { return TGmPrintQuality::gmMedium; }
  void SetPrintQuality(TGmPrintQuality) {}

 private:
  TGmPrinterInfo info_;
};

}  // namespace kuv
