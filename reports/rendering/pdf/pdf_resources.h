#pragma once
// TPdfResources: what the pages of one PDF file share: fonts, pictures
// (image and form XObjects) and hatch patterns, in one resource dictionary
// that every page and form refers to:
//   << /Font << /F1 n 0 R ... >> /XObject << /Im1 n 0 R /Fm1 n 0 R ... >>
//      /Pattern << /P1 n 0 R ... >> /Shading << /Sh1 n 0 R ... >> >>
// A picture whose bytes were written before is shared, not written again.
// The advances of the texts' characters, the texts' extents and the fonts'
// ascents are measured once for the file.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/graphics/color.h"
#include "reports/rendering/pdf/pdf_fonts.h"
#include "reports/rendering/pdf/pdf_text_advances.h"
#include "reports/rendering/pdf/pdf_text_measures.h"
#include "reports/rendering/pdf/pdf_writer.h"

namespace kuv {

// A colour's red, green and blue from 0 to 1, system colours resolved.
std::string PdfColor(TColor color);

class TPdfResources {
 public:
  explicit TPdfResources(TPdfWriter& writer);

  TPdfWriter& Writer() { return writer_; }
  TPdfFonts& Fonts() { return fonts_; }
  TPdfTextAdvances& TextAdvances() { return textAdvances_; }
  TPdfTextMeasures& TextMeasures() { return textMeasures_; }
  int32_t DictionaryObject() const { return dictionary_; }

  // An image XObject of width x height RGB bytes (deflated), with an
  // alpha mask when alpha is not empty; answers its resource name.
  std::string Image(int32_t width, int32_t height, const std::string& rgb, const std::string& alpha);
  // A JPEG file passed through (DCTDecode); components 1, 3 or 4.
  std::string Jpeg(int32_t width, int32_t height, int32_t components, const std::string& bytes);
  // A form XObject of the content, its box in the page's device space.
  std::string Form(const std::string& content, double left, double top, double right, double bottom);
  // A tiling pattern of the class library's hatch style (2 horizontal,
  // 3 vertical, 4 forward diagonal, 5 backward diagonal, 6 cross, 7
  // diagonal cross) in the colour; a line every 8 pixels at 96 per inch.
  std::string Hatch(uint8_t style, TColor color);

  // An axial shading from (x1, y1) in colour1 to (x2, y2) in colour2, in
  // the space it is painted in, extended beyond both ends.
  std::string Shading(double x1, double y1, double x2, double y2, TColor color1, TColor color2);

  // Writes the fonts and the dictionary itself.
  void WriteAll();

 private:
  std::string AddXObject(const std::string& prefix, const std::string& key, const std::string& dictionary,
                         const std::string& bytes, bool deflate);

  TPdfWriter& writer_;
  TPdfFonts fonts_;
  TPdfTextAdvances textAdvances_;
  TPdfTextMeasures textMeasures_;
  int32_t dictionary_ = 0;
  std::map<std::string, std::string> xobjectsByBytes_;  // key -> name
  std::map<std::string, int32_t> xobjects_;             // name -> object
  std::map<std::tuple<uint8_t, TColor>, std::string> patternsByStyle_;
  std::map<std::string, int32_t> patterns_;
  std::map<std::string, std::string> shadingsByDictionary_;
  std::map<std::string, int32_t> shadings_;
};

}  // namespace kuv
