/*
 * Lays HTML-subset text out word by word, and can stop when a rectangle is full and go on in the
 * next. After SetText, each RenderTo pulls tokens through LayOut: words gather in line_, while
 * tags change the font, the pen or the alignment. Flush aligns and draws the gathered line and
 * moves the pen down. When a line finds no room, the line, the font and any unfinished token are
 * kept for the next RenderTo.
 */
#include "client/ui/html/simple_html_renderer.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "platform/values/variant.h"

namespace kuv {

namespace {

constexpr int32_t kTabWidth = 48;

// The tokenizer gives "/>" as a closing tag with empty text, so it ends a tag just as ">" does.
bool IsTagEnd(const THtmlToken& token) {
  return token.kind == htTagEnd || (token.kind == htClosingTag && token.text.empty());
}

// "#RRGGBB" (the "#" optional): red, green and blue in that order; other
// lengths leave the colour alone, non-hexadecimal digits raise the platform's
// number conversion error.
void ApplyHtmlColor(std::string value, TColor& color) {
  if (!value.empty() && value[0] == '#') value.erase(0, 1);
  if (value.size() != 6) return;
  // "#FF8000" arrives here as "FF8000"; the "$" makes each pair hexadecimal, giving 255, 128 and
  // 0.
  auto channel = [&](size_t at) { return static_cast<uint8_t>(StrToInt("$" + value.substr(at, 2))); };
  color = RGB(channel(0), channel(2), channel(4));
}

}  // namespace

// Drops what an earlier text left behind: a stale substitutedEnd_ would keep the new text's first
// variables from being replaced. The variables source is untouched, so it may be set beforehand.
void TSimpleHtmlRenderer::SetText(const std::string& text, const TCanvasFont& baseFont) {
  source_ = text;
  fontStack_.clear();
  line_.clear();
  currentFont_ = baseFont;
  alignment_ = haLeft;
  tokenizer_.SetCursor(1);
  tabCount_ = 0;
  token_ = {};
  pending_ = false;
  substitutedEnd_ = 0;
}

bool TSimpleHtmlRenderer::RenderTo(IHTMLRendererCanvas& canvas, TRect& rect, bool stopAtBottom, bool measureOnly) {
  TLayout layout{canvas, rect, stopAtBottom, measureOnly};
  penX_ = rect.Left;
  penY_ = rect.Top;
  widest_ = rect.Left;
  canvas.SetFont(currentFont_);
  // penY_ must already be the new top, since PlaceCarried writes it into each kept word.
  if (!line_.empty()) PlaceCarried(std::move(line_), rect.Left);
  const bool done = LayOut(layout);
  currentFont_ = canvas.GetFont();
  rect.Bottom = penY_;
  rect.Right = std::min(rect.Right, widest_);
  return done;
}

bool TSimpleHtmlRenderer::LayOut(TLayout& layout) {
  // A pending token may be the last one in the source, so reaching its end does not stop the loop.
  while (!tokenizer_.AtEnd() || pending_) {
    if (pending_) {
      token_.carried = true;
      pending_ = false;
    } else {
      tokenizer_.Read(token_, false);
    }
    bool placed = true;
    switch (token_.kind) {
      case htWord: placed = PlaceWord(layout); break;
      case htTagStart:
      case htClosingTag: placed = HandleTag(layout); break;
      case htTagEnd: break;
      default: throw Exception("Expected text");
    }
    if (!placed) {
      pending_ = true;
      return false;
    }
  }
  return Flush(layout, false, {});
}

bool TSimpleHtmlRenderer::PlaceWord(TLayout& layout) {
  if (variables_ && !token_.carried && token_.start >= substitutedEnd_ && token_.text.starts_with("${") &&
      Substitute())
    return true;
  TPoint size;
  TTextMetric metrics;
  layout.canvas.TextExtent(token_.text, size);
  layout.canvas.GetTextMetrics(metrics);
  // A resumed word wraps without a width test, as its line was already found full. Between 0 and
  // 100, a 30 wide word wraps at pen 80 (110 > 100), but a 150 wide one at pen 0 is placed anyway.
  if (token_.carried || (penX_ + size.X > layout.rect.Right && penX_ > layout.rect.Left)) {
    if (!Flush(layout, true, token_.text)) return false;
    tabCount_ = 0;
  }
  line_.push_back({layout.canvas.GetFont(), token_.text, penX_, penY_, metrics.tmAscent, size.X, size.Y});
  penX_ += size.X;
  return true;
}

// The value replaces the word in the source and is read from there as if
// it had been written so; a variable that cannot be read leaves the word.
bool TSimpleHtmlRenderer::Substitute() {
  const std::string& word = token_.text;
  // "${total}" has 8 characters, so 5 are taken from offset 2: "total".
  const std::string name = word.size() >= 3 ? word.substr(2, word.size() - 3) : std::string();
  std::string inserted;
  try {
    Variant value;
    variables_->GetValue(name, value);
    inserted = value.ToString();
  } catch (const std::exception&) {
    return false;
  }
  source_.replace(token_.start - 1, token_.length, inserted);
  tokenizer_.SetCursor(token_.start);
  // Words starting inside the inserted value are not substituted again, so a value naming its own
  // variable cannot loop. Five characters inserted at position 10 set this to 15.
  substitutedEnd_ = token_.start + static_cast<int32_t>(inserted.size());
  return true;
}

bool TSimpleHtmlRenderer::HandleTag(TLayout& layout) {
  closing_ = token_.kind == htClosingTag;
  const std::string name = token_.text;
  TCanvasFont& font = layout.canvas.GetFont();
  const bool isBr = SameTextAscii(name, "br");
  if (SameTextAscii(name, "tab")) {
    if (!closing_) Tab(layout.rect);
  } else if (isBr || SameTextAscii(name, "p")) {
    if (!closing_) return Break(layout, isBr);
  } else if (SameTextAscii(name, "b") || SameTextAscii(name, "u") || SameTextAscii(name, "i")) {
    if (closing_) {
      Pop(font);
    } else {
      Push(font);
      const char style = static_cast<char>(name[0] | 0x20);
      (style == 'b' ? font.Bold : style == 'u' ? font.Underline : font.Italic) = true;
    }
  } else if (SameTextAscii(name, "font")) {
    if (closing_) {
      Pop(font);
    } else {
      Push(font);
      ReadFontAttributes(font);
    }
  } else if (!closing_) {
    SkipTag();
  }
  return true;
}

// Every tab goes at least to the next stop not yet used on this line.
void TSimpleHtmlRenderer::Tab(const TRect& rect) {
  int64_t count = tabCount_ + 1;
  // With the left edge at 0, the pen at 50 and no tab used, this is (50 + 47) / 48 = 2, and the
  // pen goes to 96.
  const int64_t needed = (int64_t(penX_) - rect.Left + kTabWidth - 1) / kTabWidth;
  count = std::max(count, needed);
  tabCount_ = static_cast<int32_t>(count);
  penX_ = static_cast<int32_t>(rect.Left + kTabWidth * count);
}

// Answers false when there is no room, and the tag is then handled again in the next rectangle.
// Attributes are read only after the flush, so they are still at the cursor then, and the old line
// is drawn with its own alignment.
bool TSimpleHtmlRenderer::Break(TLayout& layout, bool isBr) {
  if (isBr && line_.empty()) {
    TPoint size;
    layout.canvas.TextExtent("Ag", size);
    if (!Fits(layout, size.Y)) return false;
    penY_ += size.Y;
  } else if (!Flush(layout, false, {})) {
    return false;
  }
  tabCount_ = 0;
  if (!isBr) {
    alignment_ = haLeft;
    ReadParagraphAttributes();
  }
  return true;
}

// A line taller than a set pageHeight_ is let through, because waiting for another page of that
// height would never end.
bool TSimpleHtmlRenderer::Fits(const TLayout& layout, int32_t height) const {
  // An empty line fits even below a line drawn past the bottom.
  return !layout.stopAtBottom || height == 0 || penY_ + height <= layout.rect.Bottom ||
         (pageHeight_ > 0 && height > pageHeight_);
}

// Hands each pair to take up to the tag's end: align="CENTER" gives "align" and "CENTER". A bare
// word raises; an empty one is passed over.
template <class Take>
void TSimpleHtmlRenderer::ReadAttributes(Take take) {
  while (!tokenizer_.AtEnd()) {
    tokenizer_.Read(token_, true);
    if (IsTagEnd(token_)) return;
    if (token_.kind == htWord && !token_.text.empty()) throw Exception("Expected attribute value");
    if (token_.kind != htAttributeName) continue;
    const std::string name = token_.text;
    tokenizer_.Read(token_, true);  // "=" follows a name: its value
    take(name, token_.text);
  }
}

void TSimpleHtmlRenderer::ReadParagraphAttributes() {
  ReadAttributes([&](const std::string& name, const std::string& value) {
    if (!SameTextAscii(name, "align")) return;
    if (SameTextAscii(value, "RIGHT")) alignment_ = haRight;
    if (SameTextAscii(value, "CENTER")) alignment_ = haCenter;
  });
}

void TSimpleHtmlRenderer::ReadFontAttributes(TCanvasFont& font) {
  ReadAttributes([&](const std::string& name, const std::string& value) {
    if (SameTextAscii(name, "face")) {
      font.Name = value;
    } else if (SameTextAscii(name, "color")) {
      ApplyHtmlColor(value, font.Color);
    } else if (SameTextAscii(name, "size")) {
      int32_t points = 8;
      font.Points = TryStrToInt(value, points) ? points : 8;
    }
  });
}

void TSimpleHtmlRenderer::SkipTag() {
  while (!tokenizer_.AtEnd()) {
    tokenizer_.Read(token_, true);
    if (IsTagEnd(token_)) return;
  }
}

void TSimpleHtmlRenderer::Push(const TCanvasFont& font) { fontStack_.push_back({font}); }

// Pops are not matched against the tag that pushed.
void TSimpleHtmlRenderer::Pop(TCanvasFont& font) {
  if (fontStack_.empty()) return;
  font = fontStack_.back().font;
  fontStack_.pop_back();
}

// Draws line_ and empties it. On a wrap the words after the last space move down to join incoming,
// so a word split by tags stays whole; an incoming space carries nothing. With no space in the
// line all of it is carried and the pen stays at the same height, so an unbroken run overflows to
// the right.
bool TSimpleHtmlRenderer::Flush(TLayout& layout, bool wrap, const std::string& incoming) {
  IHTMLRendererCanvas& canvas = layout.canvas;
  const TCanvasFont saved = canvas.GetFont();
  // The pen includes trailing spaces and the words about to be carried.
  const int32_t room = layout.rect.Right - penX_;
  const int32_t offset = alignment_ == haRight ? room : alignment_ == haCenter ? room / 2 : 0;
  std::vector<TWordItem> carried;
  if (wrap && incoming != " ") {
    auto lastSpace = std::find_if(line_.rbegin(), line_.rend(), [](const TWordItem& w) { return w.text == " "; });
    auto from = lastSpace.base();
    carried.assign(std::make_move_iterator(from), std::make_move_iterator(line_.end()));
    line_.erase(from, line_.end());
  }
  int32_t height = 0, baseline = 0;
  for (const TWordItem& word : line_) {
    height = std::max(height, word.height);
    baseline = std::max(baseline, word.ascent);
  }
  if (!Fits(layout, height)) {
    // Nothing has been drawn yet, so the line is put back in order for the next RenderTo to flush
    // again.
    line_.insert(line_.end(), std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));
    return false;
  }
  for (size_t i = 0; i < line_.size();) i = DrawRun(layout, i, offset, baseline);
  penY_ += height;
  canvas.SetFont(saved);
  line_.clear();
  PlaceCarried(std::move(carried), layout.rect.Left);
  return true;
}

// Answers the index after the run. Joined words must touch and share a font, so a tab's gap ends a
// run. Words are lowered to the common baseline: with baseline 20, an ascent of 12 starts 8 lower.
size_t TSimpleHtmlRenderer::DrawRun(TLayout& layout, size_t index, int32_t offset, int32_t baseline) {
  const TWordItem& first = line_[index];
  std::string text = first.text;
  int32_t end = first.x + first.width;
  size_t next = index + 1;
  for (; joinWords_ && next < line_.size() && line_[next].x == end && line_[next].font == first.font; ++next) {
    text += line_[next].text;
    end += line_[next].width;
  }
  if (!layout.measureOnly) {
    layout.canvas.SetFont(first.font);
    layout.canvas.TextOut(offset + first.x, first.y + baseline - first.ascent, text);
  }
  widest_ = std::max(widest_, offset + end);
  return next;
}

// Moves kept words to the left edge at penY_ without changing the gaps between them: with left 0,
// words at 60 and 90 go to 0 and 30.
void TSimpleHtmlRenderer::PlaceCarried(std::vector<TWordItem> words, int32_t left) {
  line_ = std::move(words);
  if (line_.empty()) {
    penX_ = left;
    return;
  }
  const int32_t shift = left - line_.front().x;
  for (TWordItem& word : line_) {
    word.x += shift;
    word.y = penY_;
  }
  penX_ = line_.back().x + line_.back().width;
}

}  // namespace kuv
