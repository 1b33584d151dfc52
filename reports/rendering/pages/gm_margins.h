#pragma once
// The user margins of a page list (0.5 inch each at creation) with the
// pens that show them and the printer's margins that may replace them.
// Any change of a value, a pen or a flag fires OnChange.
#include <functional>
#include <string>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_printer.h"
#include "reports/rendering/pages/gm_value.h"

namespace kuv {

class TGmMargins;

// The four margins as single-precision values in ValueMeasurement.
class TGmMarginValues {
 public:
  explicit TGmMarginValues(TGmMargins& margins) : margins_(margins) {}
  int32_t ValueMeasurement = gmInches;
  float Left() const;
  float Top() const;
  float Right() const;
  float Bottom() const;
  void SetLeft(float x);
  void SetTop(float x);
  void SetRight(float x);
  void SetBottom(float x);

 private:
  TGmMargins& margins_;
};

class TGmMargins {
 public:
  explicit TGmMargins(const TGmPrinter& printer);
  TGmMargins(const TGmMargins&) = delete;
  TGmMargins& operator=(const TGmMargins&) = delete;

  TGmValue Left, Top, Right, Bottom;
  TGmMarginValues Values{*this};
  std::function<void()> OnChange;

  const TPenState& Pen() const { return pen_; }
  void SetPen(const TPenState& pen);
  const TPenState& PrinterMarginPen() const { return printerPen_; }
  void SetPrinterMarginPen(const TPenState& pen);
  bool ClipMargins() const { return clipMargins_; }
  void SetClipMargins(bool value) { SetFlag(clipMargins_, value); }
  bool ShowPrinterMargins() const { return showPrinterMargins_; }
  void SetShowPrinterMargins(bool value) { SetFlag(showPrinterMargins_, value); }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { SetFlag(visible_, value); }
  // When set the printer's margins replace the four values wherever the
  // margins are applied.
  bool UsePrinterMargins = false;
  // The resolution of the last clipping.
  int32_t ClipResolution = 0;

  // The four values as (left, top, right, bottom) inches.
  TGmExtRect AsExtRect() const;
  // The margins applied to a page of this orientation: the printer's with
  // UsePrinterMargins, else the four values.
  TGmExtRect Applied(TGmOrientation orientation) const;
  // Sets the four values with one OnChange.
  void SetFromRect(const TGmExtRect& inches);
  // Copies the values, both pens, ShowPrinterMargins and Visible (not
  // ClipMargins) with one OnChange.
  void Assign(const TGmMargins& source);
  const TGmPrinter& Printer() const { return printer_; }

  // The form text: the four margins in twips, then each pen's colour,
  // width, style and mode, all one comma text.
  std::string MarginValuesText() const;
  // Sets the four margins from the text and, with more entries, the pens
  // they hold in full; raises "Invalid margin values: <text>" when they are not numbers.
  void SetMarginValuesText(const std::string& text);

 private:
  void Changed();
  // The four values, each firing its own change.
  void SetValues(const TGmExtRect& inches);
  void SetFlag(bool& flag, bool value);

  const TGmPrinter& printer_;
  TPenState pen_;
  TPenState printerPen_;
  bool clipMargins_ = false;
  bool showPrinterMargins_ = false;
  bool visible_ = false;
  bool assigning_ = false;
};

}  // namespace kuv
