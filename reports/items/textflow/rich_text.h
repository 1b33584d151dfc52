#pragma once
// TRichText: the content of the text flow's editor: Windows-1252 text whose
// paragraphs are separated by "\r", one character format per character and
// one alignment per paragraph. Its RTF form is read and written in
// rich_text_rtf.h.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"

namespace kuv::Reports {

enum class TParaAlignment : uint8_t { paLeft, paRight, paCenter };

struct TRichText {
  std::string Text;
  std::vector<TCanvasFont> Formats;          // one per character of Text
  std::vector<TParaAlignment> Alignments{TParaAlignment::paLeft};  // one per paragraph

  bool operator==(const TRichText&) const = default;
  // The paragraph that holds the character at index (the paragraph mark
  // counts with the paragraph it ends).
  int32_t ParagraphOf(int32_t index) const;
  // Replaces length characters at start with text in format; the
  // paragraphs the text splits take the alignment of the one it lands in.
  void Replace(int32_t start, int32_t length, const std::string& text, const TCanvasFont& format);
  void Clear();
};

}  // namespace kuv::Reports
