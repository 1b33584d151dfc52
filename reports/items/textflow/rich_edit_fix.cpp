/*
 * Edits, paints and measures a rich text whose paragraphs are separated by return characters, each
 * drawn as one unwrapped line. Keys and mouse presses end in SetSelection and SetSelText, which
 * keep the caret within the text and the typing format in step with it. Edits then pass through
 * Changed, which repaints and tells the owner, so OnSelectionChange is heard before OnChange when
 * text is replaced.
 */
#include "reports/items/textflow/rich_edit_fix.h"

#include <algorithm>

#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {

namespace {

// Characters keep colours as RGB values, as their RTF form has them.
TCanvasFont CharacterFormat(TCanvasFont font) {
  font.Color = ColorToRGB(font.Color);
  return font;
}

}  // namespace

TRichEditFix::TRichEditFix() {
  SetColor(clWhite);
  typing_ = CharacterFormat(Font());
}

int32_t TRichEditFix::LineCount() const {
  // The other methods read the first alignment even when the text is empty, so the number of
  // alignments alone cannot tell an empty editor.
  return content_.Text.empty() ? 0 : int32_t(content_.Alignments.size());
}

void TRichEditFix::LoadRtf(const std::string& rtf) {
  const TCanvasFont base = CharacterFormat(Font());
  content_ = ReadRichTextRtf(rtf, base);
  // Set before SetSelection, which leaves the typing format alone at position 0 and calls the
  // owner's handler. Loading raises neither OnChange nor OnRequestResize.
  typing_ = content_.Formats.empty() ? base : content_.Formats.front();
  modified_ = false;
  SetSelection(0, 0);
  Invalidate();
}

void TRichEditFix::SetSelection(int32_t start, int32_t length) {
  const int32_t size = int32_t(content_.Text.size());
  selStart_ = std::clamp(start, 0, size);
  // The length is clamped against the start already clamped: start 5 and length 3 in six
  // characters select one.
  selLength_ = std::clamp(length, 0, size - selStart_);
  // A caret takes the format of the character before it, a selection that of its first character.
  // At position 0 the former typing format stays.
  if (selLength_ == 0 && selStart_ > 0) typing_ = content_.Formats[size_t(selStart_ - 1)];
  else if (selLength_ > 0) typing_ = content_.Formats[size_t(selStart_)];
  if (OnSelectionChange) OnSelectionChange();
}

void TRichEditFix::SetSelText(const std::string& text) {
  content_.Replace(selStart_, selLength_, text, typing_);
  modified_ = true;
  // The caret moves only after the replacement, because SetSelection clamps to the new text and
  // reads its formats.
  SetSelection(selStart_ + int32_t(text.size()), 0);
  Changed();
}

TRichSelFormat TRichEditFix::SelAttributes() const {
  TRichSelFormat answer{typing_};
  // The typing format already is that of the first selected character, so the comparison starts at
  // the second.
  for (int32_t i = selStart_ + 1; i < selStart_ + selLength_; ++i) {
    const TCanvasFont& format = content_.Formats[size_t(i)];
    answer.NameMixed = answer.NameMixed || format.Name != typing_.Name;
    answer.SizeMixed = answer.SizeMixed || format.Points != typing_.Points;
    answer.ColorMixed = answer.ColorMixed || format.Color != typing_.Color;
  }
  return answer;
}

void TRichEditFix::SetSelAttributes(const std::function<void(TCanvasFont&)>& change) {
  const auto apply = [&change](TCanvasFont& font) {
    change(font);
    font = CharacterFormat(font);
  };
  // Changing the typing format too lets an empty selection set the format of what is typed next.
  // Only a character that really changes marks the editor modified.
  apply(typing_);
  for (int32_t i = selStart_; i < selStart_ + selLength_; ++i) {
    const TCanvasFont before = content_.Formats[size_t(i)];
    apply(content_.Formats[size_t(i)]);
    modified_ = modified_ || !(before == content_.Formats[size_t(i)]);
  }
  Changed();
}

TParaAlignment TRichEditFix::ParagraphAlignment() const {
  return content_.Alignments[size_t(content_.ParagraphOf(selStart_))];
}

void TRichEditFix::SetParagraphAlignment(TParaAlignment alignment) {
  // A selection that ends just after a return reaches the next paragraph: in "a", return, "b",
  // selecting two characters sets both alignments.
  const int32_t last = content_.ParagraphOf(selStart_ + selLength_);
  for (int32_t p = content_.ParagraphOf(selStart_); p <= last; ++p) {
    modified_ = modified_ || content_.Alignments[size_t(p)] != alignment;
    content_.Alignments[size_t(p)] = alignment;
  }
  Changed();
}

int32_t TRichEditFix::ParagraphStart(int32_t paragraph) const {
  size_t at = 0;
  // The paragraph must exist: a search that finds no return wraps round to 0.
  for (int32_t p = 0; p < paragraph; ++p) at = content_.Text.find('\r', at) + 1;
  return int32_t(at);
}

const TCanvasFont& TRichEditFix::LineFormat(int32_t paragraph) const {
  const size_t start = size_t(ParagraphStart(paragraph));
  // An empty last paragraph has no character to take a format from; an empty one before it uses
  // that of its return.
  return start < content_.Formats.size() ? content_.Formats[start] : typing_;
}

int32_t TRichEditFix::LineHeight(int32_t paragraph) {
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font = LineFormat(paragraph);
  return canvas.TextHeight("Wg");
}

int32_t TRichEditFix::CharIndexAt(TPoint point) {
  const int32_t paragraphs = int32_t(content_.Alignments.size());
  int32_t paragraph = 0;
  // The loop stops at the last paragraph, so a point below the text falls on its line.
  for (int32_t top = 0; paragraph < paragraphs - 1; ++paragraph) {
    top += LineHeight(paragraph);
    if (point.Y < top) break;
  }
  const int32_t start = ParagraphStart(paragraph);
  const size_t end = std::min(content_.Text.find('\r', size_t(start)), content_.Text.size());
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font = LineFormat(paragraph);
  for (int32_t at = start; size_t(at) < end; ++at) {
    const std::string prefix = content_.Text.substr(size_t(start), size_t(at - start + 1));
    const int32_t right = canvas.TextWidth(prefix);
    const int32_t width = canvas.TextWidth(content_.Text.substr(size_t(at), 1));
    // The middle of a character divides its two sides: with letters 6 wide, the third is split at
    // 15, so x 14 gives 2 and x 16 gives 3.
    if (point.X < right - width / 2) return at;
  }
  return int32_t(end);
}

int32_t TRichEditFix::ContentHeight() {
  int32_t height = 0;
  for (int32_t p = 0; p < int32_t(content_.Alignments.size()); ++p) height += LineHeight(p);
  return height;
}

void TRichEditFix::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  int32_t top = 0;
  for (int32_t p = 0; p < int32_t(content_.Alignments.size()); ++p) {
    const int32_t start = ParagraphStart(p);
    const size_t end = std::min(content_.Text.find('\r', size_t(start)), content_.Text.size());
    const std::string line = content_.Text.substr(size_t(start), end - size_t(start));
    canvas.Font = LineFormat(p);
    const int32_t width = canvas.TextWidth(line);
    const TParaAlignment alignment = content_.Alignments[size_t(p)];
    // In a width of 400, a line of 60 starts at 340 when right aligned and at 170 when centred.
    const int32_t left = alignment == TParaAlignment::paLeft    ? 0
                         : alignment == TParaAlignment::paRight ? Width() - width
                                                                : (Width() - width) / 2;
    canvas.TextOut(left, top, line);
    top += canvas.TextHeight("Wg");
  }
}

void TRichEditFix::KeyPress(char& key) {
  if (key == '\b') {
    // With nothing selected, backspace first selects the character before the caret, so one
    // replacement serves both cases.
    if (selLength_ == 0 && selStart_ > 0) SetSelection(selStart_ - 1, 1);
    SetSelText({});
  } else if (key == '\r' || key == '\t' || uint8_t(key) >= 32) {
    SetSelText(std::string(1, key));
  }
}

void TRichEditFix::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus()) SetFocus();
  SetSelStart(CharIndexAt({x, y}));
}

void TRichEditFix::DoExit() {
  if (OnExit) OnExit();
}

void TRichEditFix::Changed() {
  Invalidate();
  if (OnChange) OnChange();
  // The height is measured after OnChange has run, so it includes anything that handler altered.
  if (OnRequestResize) OnRequestResize(ContentHeight());
}

}  // namespace kuv::Reports
