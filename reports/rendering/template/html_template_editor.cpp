/*
 * Keeps the caret between 0 and the text's length, so an insert needs no range check. Each insert
 * records its place and length, and undo erases those ranges last in, first out, so the recorded
 * offsets still fit the text. Replacing the text drops them, as they belong to the old one.
 */
#include "reports/rendering/template/html_template_editor.h"

#include <algorithm>

namespace kuv::Reports {

void THtmlTemplateEditor::SetText(const std::string& text) {
  text_ = text;
  caret_ = 0;
  undo_.clear();
}

void THtmlTemplateEditor::SetCaret(size_t position) { caret_ = std::min(position, text_.size()); }

void THtmlTemplateEditor::MoveCaretTo(int32_t x, int32_t y) {
  const int32_t line = std::max(0, y) / kLineHeight;
  const size_t column = static_cast<size_t>(std::max(0, x) / kCharWidth);
  size_t lineStart = 0;
  for (int32_t i = 0; i < line; ++i) {
    const size_t next = text_.find('\n', lineStart);
    if (next == std::string::npos) {
      caret_ = text_.size();
      return;
    }
    lineStart = next + 1;
  }
  size_t lineEnd = text_.find('\n', lineStart);
  if (lineEnd == std::string::npos) lineEnd = text_.size();
  // Stopping before the CR keeps an insert from splitting a CR LF pair.
  if (lineEnd > lineStart && text_[lineEnd - 1] == '\r') --lineEnd;
  caret_ = std::min(lineStart + column, lineEnd);
}

void THtmlTemplateEditor::InsertAtCaret(const std::string& text) {
  text_.insert(caret_, text);
  undo_.push_back({caret_, text.size()});
  caret_ += text.size();
}

void THtmlTemplateEditor::Undo() {
  if (undo_.empty()) return;
  const TInsert last = undo_.back();
  undo_.pop_back();
  text_.erase(last.At, last.Length);
  caret_ = last.At;
}

}  // namespace kuv::Reports
