#pragma once
// TRichEditFix: the text flow's editor, a plain-text stand-in for a
// rich-edit control. It holds a TRichText with a caret and a selection,
// answers and sets the selection's character format and the paragraph
// alignment, takes typed characters (returns and tabs included), loads and
// saves the content as RTF, and lays its text out one line per paragraph
// to find the character under a point and the height it needs.
#include <functional>
#include <string>

#include "platform/controls/custom_control.h"
#include "reports/items/textflow/rich_text_rtf.h"

namespace kuv::Reports {

// A selection's format, with the attributes that differ across it marked.
struct TRichSelFormat {
  TCanvasFont Format;
  bool NameMixed = false, SizeMixed = false, ColorMixed = false;
};

class TRichEditFix : public TCustomControl {
 public:
  TRichEditFix();

  const TRichText& Content() const { return content_; }
  const std::string& Text() const { return content_.Text; }
  // Paragraphs; an empty editor has none.
  int32_t LineCount() const;
  // Replaces the content with the RTF's (the editor's font where it sets
  // none); the caret goes to the start and the editor is unmodified.
  void LoadRtf(const std::string& rtf);
  std::string SaveRtf() const { return WriteRichTextRtf(content_); }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  int32_t SelStart() const { return selStart_; }
  int32_t SelLength() const { return selLength_; }
  // Both clamp to the text and announce the selection change.
  void SetSelection(int32_t start, int32_t length);
  void SetSelStart(int32_t start) { SetSelection(start, 0); }
  // Replaces the selection in the typing format; the caret goes after it.
  void SetSelText(const std::string& text);

  // The selection's format; an empty selection answers the typing format.
  TRichSelFormat SelAttributes() const;
  // Sets the format of the selection (and the typing format); change
  // tells which part of the format to take.
  void SetSelAttributes(const std::function<void(TCanvasFont&)>& change);
  // The alignment of the caret's paragraph; setting it sets every paragraph
  // the selection touches.
  TParaAlignment ParagraphAlignment() const;
  void SetParagraphAlignment(TParaAlignment alignment);

  // The character position nearest to a client point.
  int32_t CharIndexAt(TPoint point);
  // The height the content needs: one line per paragraph.
  int32_t ContentHeight();

  std::function<void()> OnChange;
  std::function<void()> OnSelectionChange;
  // The editor asks for a height (ContentHeight) after each change.
  std::function<void(int32_t height)> OnRequestResize;
  std::function<void()> OnExit;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRichEditFix");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoExit() override;

 private:
  // Where a paragraph starts in the text and its line's height.
  int32_t ParagraphStart(int32_t paragraph) const;
  int32_t LineHeight(int32_t paragraph);
  // The format a paragraph's line is measured in: its first character's.
  const TCanvasFont& LineFormat(int32_t paragraph) const;
  void Changed();

  TRichText content_;
  TCanvasFont typing_;
  int32_t selStart_ = 0, selLength_ = 0;
  bool modified_ = false;
};

}  // namespace kuv::Reports
