#pragma once
// TMDTextStyle: a font (name, size, colour, four flags) and a background
// colour, each of which may be "not set", and a mask text kept with the
// style. Stacked styles merge: a later set value wins. Setters fire
// nothing; Reset, Merge and Assign fire Changed.
//
// Attributes, in the order written:
//   mask, fontname            texts
//   fontsize                  decimal; missing or not a number reads 8
//   fontcolor                 colour text ("clRed", "$00FF8000"); required
//   fontbold, fontitalic,
//   fontstrikeout, fontunderline   "True", "False" or "" (not set)
//   bkcolor                   colour text; required
#include <cstdint>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/color.h"
#include "reports/model/md_3bool.h"
#include "reports/model/md_basic_style.h"

namespace kuv::Reports {

struct IMDTextStyle : virtual IMDBasicStyle {
  static constexpr TGUID IID{0xF35B7C84, 0xD25D, 0x4B35, {0xB5, 0x33, 0x29, 0x8A, 0x2F, 0x60, 0x61, 0x2A}};
  virtual TMD3Bool GetFontBold() = 0;
  virtual TMD3Bool GetFontItalic() = 0;
  virtual TMD3Bool GetFontStrikeOut() = 0;
  virtual TMD3Bool GetFontUnderline() = 0;
  virtual TColor GetFontColor() = 0;
  virtual std::string GetFontName() = 0;
  virtual int32_t GetFontSize() = 0;
  virtual TColor GetBkColor() = 0;
  virtual void SetFontBold(TMD3Bool value) = 0;
  virtual void SetFontItalic(TMD3Bool value) = 0;
  virtual void SetFontStrikeOut(TMD3Bool value) = 0;
  virtual void SetFontUnderline(TMD3Bool value) = 0;
  virtual void SetFontColor(TColor value) = 0;
  virtual void SetFontName(const std::string& value) = 0;
  virtual void SetFontSize(int32_t value) = 0;
  virtual void SetBkColor(TColor value) = 0;
};

class TMDTextStyle : public TMDBasicStyle, public IMDSerializable, public IMDTextStyle {
 public:
  // A new style is reset: nothing set.
  TMDTextStyle() { ResetValues(); }
  KUV_MD_QUERY(TMDTextStyle, IMDTextStyle, IMDSerializable, IMDBasicStyle)
  std::string ClassName() const override { return "TMDTextStyle"; }

  TMD3Bool GetFontBold() override { return fontbold_; }
  TMD3Bool GetFontItalic() override { return fontitalic_; }
  TMD3Bool GetFontStrikeOut() override { return fontstrikeout_; }
  TMD3Bool GetFontUnderline() override { return fontunderline_; }
  TColor GetFontColor() override { return fontcolor_; }
  std::string GetFontName() override { return fontname_; }
  int32_t GetFontSize() override { return fontsize_; }
  TColor GetBkColor() override { return bkcolor_; }
  void SetFontBold(TMD3Bool value) override { fontbold_ = value; }
  void SetFontItalic(TMD3Bool value) override { fontitalic_ = value; }
  void SetFontStrikeOut(TMD3Bool value) override { fontstrikeout_ = value; }
  void SetFontUnderline(TMD3Bool value) override { fontunderline_ = value; }
  void SetFontColor(TColor value) override { fontcolor_ = value; }
  void SetFontName(const std::string& value) override { fontname_ = value; }
  void SetFontSize(int32_t value) override { fontsize_ = value; }
  void SetBkColor(TColor value) override { bkcolor_ = value; }
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& value) { mask_ = value; }

  // The name rule, then every value but the mask from a text style; Changed.
  void Assign(TPersistent& source) override;
  void SaveToXML(TXmlElement element) override;
  // Does not touch the name and fires nothing.
  void LoadFromXML(TXmlElement element) override;
  // The set values of a text style override these (not the mask); Changed.
  void Merge(IInterface* other) override;
  void MergeStyle(TMDBasicStyle& other) override;
  TMDTextStyle* TextStyle() override { return this; }
  // Nothing set (the mask stays); Changed.
  void Reset() override;

  // The values as they stand (apply only a style stacked on a full base).
  void WriteToFont(TCanvasFont& font) const;
  void ApplyToCanvas(TCanvas& canvas) const;
  // Name, size and colour; each flag the font has becomes vlTrue, the
  // others keep their values.
  void ReadFromFont(const TCanvasFont& font);
  void ReadFromBrush(const TCanvasBrush& brush) { bkcolor_ = brush.Color; }

 private:
  void ResetValues();
  // The set values of other override these.
  void MergeValues(const TMDTextStyle& other);

  std::string mask_;
  std::string fontname_;
  int32_t fontsize_ = 0;
  TColor fontcolor_ = clNone;
  TColor bkcolor_ = clNone;
  TMD3Bool fontstrikeout_ = vlNone;
  TMD3Bool fontunderline_ = vlNone;
  TMD3Bool fontitalic_ = vlNone;
  TMD3Bool fontbold_ = vlNone;
};

}  // namespace kuv::Reports
