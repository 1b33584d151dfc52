/*
 * Keeps three parallel sequences in step: the text, one format per character, and one alignment
 * per paragraph, which is one more than the returns in the text.
 */
#include "reports/items/textflow/rich_text.h"

#include <algorithm>

namespace kuv::Reports {

int32_t TRichText::ParagraphOf(int32_t index) const {
  const auto end = Text.begin() + std::clamp<int32_t>(index, 0, int32_t(Text.size()));
  // A return belongs to the paragraph it ends; the next begins after it.
  return int32_t(std::count(Text.begin(), end, '\r'));
}

void TRichText::Replace(int32_t start, int32_t length, const std::string& text, const TCanvasFont& format) {
  start = std::clamp<int32_t>(start, 0, int32_t(Text.size()));
  length = std::clamp<int32_t>(length, 0, int32_t(Text.size()) - start);
  const int32_t paragraph = ParagraphOf(start);
  const auto removedMarks = std::count(Text.begin() + start, Text.begin() + start + length, '\r');
  const auto addedMarks = std::count(text.begin(), text.end(), '\r');
  const TParaAlignment alignment = Alignments[size_t(paragraph)];
  // Removing a return joins the following paragraph to this one and drops its alignment;
  // paragraphs added by the new text inherit this one's.
  Alignments.erase(Alignments.begin() + paragraph + 1, Alignments.begin() + paragraph + 1 + removedMarks);
  Alignments.insert(Alignments.begin() + paragraph + 1, size_t(addedMarks), alignment);
  Text.replace(size_t(start), size_t(length), text);
  Formats.erase(Formats.begin() + start, Formats.begin() + start + length);
  Formats.insert(Formats.begin() + start, text.size(), format);
}

void TRichText::Clear() { *this = TRichText(); }

}  // namespace kuv::Reports
