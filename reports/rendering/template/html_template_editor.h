#pragma once
// The template editor without a screen: the template text, a caret and an
// undo list of inserts. Points map to text positions on a fixed grid of
// character cells (lines of kLineHeight pixels, characters kCharWidth wide),
// which is how the designer's drop places a macro.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv::Reports {

class THtmlTemplateEditor {
 public:
  static constexpr int32_t kLineHeight = 16;
  static constexpr int32_t kCharWidth = 8;

  const std::string& Text() const { return text_; }
  // Replaces the text; the caret goes to the start and the undo list is emptied.
  void SetText(const std::string& text);
  // 0-based byte offset into the text.
  size_t Caret() const { return caret_; }
  void SetCaret(size_t position);
  // The caret at the character cell under the point (clipped to the line
  // and to the text).
  void MoveCaretTo(int32_t x, int32_t y);
  // Inserts at the caret, which moves after the insert; undoable.
  void InsertAtCaret(const std::string& text);
  bool CanUndo() const { return !undo_.empty(); }
  // Takes the last insert back and puts the caret where it was.
  void Undo();

  bool CaretVisible = false;
  bool Focused = false;

 private:
  struct TInsert {
    size_t At;
    size_t Length;
  };
  std::string text_;
  size_t caret_ = 0;
  std::vector<TInsert> undo_;
};

}  // namespace kuv::Reports
