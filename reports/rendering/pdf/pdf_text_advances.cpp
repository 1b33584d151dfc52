/*
 * Looks up how far the characters of a text move the line, measuring a character and successor
 * pair only the first time a font meets it. Advances picks the font's table through Table, then
 * fills advances_ through PairAdvance. The returned reference is to that shared vector, so the
 * next call overwrites it.
 */
#include "reports/rendering/pdf/pdf_text_advances.h"

#include <algorithm>

namespace kuv {

namespace {

// What moves the characters along the line: not the angle, nor the lines
// under or through them.
TFontState AdvanceFont(TFontState font) {
  font.Escapement = 0;
  font.Underline = font.StrikeOut = false;
  return font;
}

}  // namespace

TPdfTextAdvances::TTable& TPdfTextAdvances::Table(const TFontState& font) {
  const TFontState key = AdvanceFont(font);
  // Runs of text in one font skip the search. The tables are held by pointer, so last_ stays valid
  // when tables_ grows.
  if (last_ && last_->Font == key) return *last_;
  for (auto& table : tables_)
    if (table->Font == key) return *(last_ = table.get());
  tables_.push_back(std::make_unique<TTable>());
  tables_.back()->Font = key;
  return *(last_ = tables_.back().get());
}

int TPdfTextAdvances::PairAdvance(TTable& table, unsigned char c, unsigned char next) {
  int16_t& advance = table.Pairs[size_t(c) * 256 + next];
  if (advance < 0) {
    measure_.State().Font = table.Font;
    std::string pair(1, char(c));
    if (next) pair += char(next);
    const std::vector<int> widths = measure_.CharacterWidths(pair);
    // Only the first width counts; the successor is there for its kerning. The clamp keeps a
    // negative width from reading as unmeasured.
    advance = int16_t(widths.empty() ? 0 : std::clamp(widths[0], 0, 0x7FFF));
  }
  return advance;
}

const std::vector<int>& TPdfTextAdvances::Advances(const TFontState& font, const std::string& text) {
  TTable& table = Table(font);
  advances_.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    advances_[i] = PairAdvance(table, static_cast<unsigned char>(text[i]),
                               i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0);
  return advances_;
}

}  // namespace kuv
