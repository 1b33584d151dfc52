#pragma once
// TPdfTextAdvances: the pixels each character of a text takes where the
// platform's replay draws it, so that the texts of a PDF page sit on the
// replay's pixels and not at the face's unhinted widths. The replay lays a
// text out with the face's hinted advances at its pixel size, each kerned
// with the next character and rounded to a whole pixel: a character's
// advance depends on it and on its successor alone, and is measured once
// per font and pair for the whole file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/cairo_dc.h"

namespace kuv {

class TPdfTextAdvances {
 public:
  // The advance of each character of text in the font, in the font's pixels.
  const std::vector<int>& Advances(const TFontState& font, const std::string& text);

 private:
  // Advances by character and successor (0 for the last), -1 unmeasured.
  struct TTable {
    TFontState Font;
    std::vector<int16_t> Pairs = std::vector<int16_t>(256 * 256, -1);
  };
  TTable& Table(const TFontState& font);
  int PairAdvance(TTable& table, unsigned char c, unsigned char next);

  TCairoDC measure_{1, 1};
  std::vector<std::unique_ptr<TTable>> tables_;
  TTable* last_ = nullptr;
  std::vector<int> advances_;
};

}  // namespace kuv
