#pragma once
// TSimpleHtmlRenderer: lays out and draws short rich texts in a small subset
// of HTML ("b", "i", "u", "font" with face, color and size, "p" with align,
// "br", "tab") through an IHTMLRendererCanvas. A text can be laid out over
// several rectangles, one per page or column: what does not fit into one is
// continued in the next, in the fonts that were active. Words "${name}" may
// be taken from a variable source.
#include <string>
#include <vector>

#include "client/ui/html/html_canvas.h"
#include "client/ui/html/html_token.h"
#include "client/ui/html/html_tokenizer.h"

namespace kuv {

// One laid-out word of the pending line.
struct TWordItem {
  TCanvasFont font;  // the canvas font when the word was measured
  std::string text;
  int32_t x = 0;
  int32_t y = 0;  // the top of the line
  int32_t ascent = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// One entry of the font stack: the font's name, style, colour and size.
struct TTagItem {
  TCanvasFont font;
};

enum THtmlAlignment : uint8_t { haLeft = 0, haRight = 1, haCenter = 2 };

class TSimpleHtmlRenderer {
 public:
  TSimpleHtmlRenderer() = default;
  TSimpleHtmlRenderer(const TSimpleHtmlRenderer&) = delete;
  TSimpleHtmlRenderer& operator=(const TSimpleHtmlRenderer&) = delete;

  // Starts over with text in baseFont, aligned left.
  void SetText(const std::string& text, const TCanvasFont& baseFont);
  // Lays out from the cursor into rect. True when the whole text has been
  // laid out; false when stopAtBottom is set and a line did not fit above
  // rect.Bottom (the rest waits for the next call). On return rect.Bottom is
  // the y below the last line placed and rect.Right is lowered to the widest
  // right edge reached. measureOnly draws nothing and lays out the same.
  bool RenderTo(IHTMLRendererCanvas& canvas, TRect& rect, bool stopAtBottom, bool measureOnly);
  // On: each run of touching words in one font is drawn as one text, so a
  // page holds an object per run rather than per word. Off (the default),
  // every word is drawn on its own.
  void SetJoinWords(bool join) { joinWords_ = join; }
  // Lines taller than height could never fit a rectangle of it: they are
  // drawn where they stand, past the bottom, so that a text laid out page
  // by page always goes on. 0 (the default): no such height.
  void SetPageHeight(int32_t height) { pageHeight_ = height; }
  // A source of "${name}" words (nullptr: none; not owned).
  void SetVariables(IHTMLVariables* variables) { variables_ = variables; }

  const std::string& Source() const { return source_; }

 private:
  // What one layout call works with.
  struct TLayout {
    IHTMLRendererCanvas& canvas;
    TRect& rect;
    bool stopAtBottom;
    bool measureOnly;
  };
  // Lays out tokens until the text ends (true) or a token must wait (false).
  bool LayOut(TLayout& layout);
  // Each answers false when the call must stop with the token pending.
  bool PlaceWord(TLayout& layout);
  bool HandleTag(TLayout& layout);
  bool Break(TLayout& layout, bool isBr);
  // Whether a line of height may go at the pen.
  bool Fits(const TLayout& layout, int32_t height) const;
  // True when the word was replaced by a variable's value in the source.
  bool Substitute();
  void Tab(const TRect& rect);
  void ReadFontAttributes(TCanvasFont& font);
  void ReadParagraphAttributes();
  void SkipTag();
  // Calls take(name, value) for each attribute up to the tag's end.
  template <class Take>
  void ReadAttributes(Take take);
  void Push(const TCanvasFont& font);
  void Pop(TCanvasFont& font);
  // Draws the pending line. A wrap carries the words after the line's last
  // single space over to the next line unless the incoming word is a space.
  bool Flush(TLayout& layout, bool wrap, const std::string& incoming);
  // Draws the words of the pending line from index on that share one text
  // (one word unless joining); answers the index after them.
  size_t DrawRun(TLayout& layout, size_t index, int32_t offset, int32_t baseline);
  // Moves words to the pen's line, the first at left; the pen to their end.
  void PlaceCarried(std::vector<TWordItem> words, int32_t left);

  std::string source_;
  THtmlTokenizer tokenizer_{source_};
  THtmlToken token_;
  std::vector<TWordItem> line_;
  std::vector<TTagItem> fontStack_;
  TCanvasFont currentFont_;
  THtmlAlignment alignment_ = haLeft;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  int32_t tabCount_ = 0;
  int32_t widest_ = 0;
  int32_t pageHeight_ = 0;
  bool pending_ = false;
  bool joinWords_ = false;
  bool closing_ = false;
  // Words that begin before this position came from a variable's value and
  // are not looked up again, so a value cannot bring itself back for ever.
  int32_t substitutedEnd_ = 0;
  IHTMLVariables* variables_ = nullptr;
};

}  // namespace kuv
