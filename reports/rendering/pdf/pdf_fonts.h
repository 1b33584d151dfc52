#pragma once
// TPdfFonts: the fonts a PDF file refers to, one non-embedded TrueType font
// per name and style:
//   << /Type /Font /Subtype /TrueType /BaseFont /Name,Style /FirstChar 32 /LastChar 255
//      /Widths [224 widths] /Encoding /WinAnsiEncoding /FontDescriptor D 0 R >>
//   << /Type /FontDescriptor /FontName /Name,Style /Flags F /FontBBox [..] /ItalicAngle A
//      /Ascent A /Descent D /CapHeight C /StemV V >>
// BaseFont is the name without blanks, with ",Bold", ",Italic" or
// ",BoldItalic". Widths and descriptor come from the face fontconfig
// resolves for the name, the face the font mapper measured with, so that a
// reader that substitutes it places each glyph where the page did.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/graphics/device_context.h"
#include "reports/rendering/pdf/pdf_writer.h"

namespace kuv {

// What a face gives a PDF font, in thousandths of the font size.
struct TPdfFaceMetrics {
  std::array<int32_t, 224> Widths{};  // characters 32 ... 255 (Windows-1252)
  int32_t Flags = 32;                 // nonsymbolic
  int32_t BBox[4] = {0, 0, 0, 0};
  int32_t ItalicAngle = 0;
  int32_t Ascent = 0, Descent = 0, CapHeight = 0, StemV = 80;
  int32_t UnderlinePosition = -100, UnderlineThickness = 50;
};

// The metrics of the face fontconfig gives for the name and style; raises
// when fontconfig finds no face at all.
TPdfFaceMetrics MeasureFace(const std::string& name, bool bold, bool italic);

// The name a PDF reader looks the font up by.
std::string PdfBaseFont(const std::string& name, bool bold, bool italic);

class TPdfFonts {
 public:
  struct TFont {
    std::string Resource;  // "F1", "F2", ...
    int32_t Object = 0;
    std::string BaseFont;
    TPdfFaceMetrics Metrics;
  };

  explicit TPdfFonts(TPdfWriter& writer) : writer_(writer) {}
  // The font of the canvas font's name and style, added on first use.
  const TFont& Use(const TFontState& font);
  // The entries of a /Font resource dictionary: "/F1 5 0 R ...".
  std::string ResourceEntries() const;
  // Writes every font used and its descriptor.
  void WriteAll();

 private:
  // By object number, the order they were added in, so that the bytes do
  // not depend on the map's order.
  std::map<int32_t, const TFont*> InOrder() const;

  TPdfWriter& writer_;
  std::map<std::tuple<std::string, bool, bool>, TFont> fonts_;
};

}  // namespace kuv
