// DrawText: the platform's text-in-a-rectangle layout, in one place for
// every back end (they differ only in text extents).
#include <algorithm>

#include "platform/graphics/device_context.h"

namespace kuv {

namespace {

// "&x" shows x, "&&" shows "&", a final "&" shows nothing.
std::string DropPrefixes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (++i >= text.size()) break;
    }
    out += text[i];
  }
  return out;
}

// With expandTabs a tab becomes the spaces up to the next multiple of 8 characters.
std::vector<std::string> HardLines(const std::string& text, bool singleLine, bool expandTabs) {
  constexpr size_t kTabStop = 8;
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n' && !singleLine) lines.emplace_back();
    else if (ch == '\t' && expandTabs) lines.back().append(kTabStop - lines.back().size() % kTabStop, ' ');
    else lines.back() += ch == '\n' ? ' ' : ch;
  }
  return lines;
}

// A line as it is drawn, with its width once measured (-1 before).
struct TShownLine {
  std::string Text;
  int Width = -1;
};

class TTextLayout {
 public:
  TTextLayout(TDeviceContext& dc, int width, uint32_t format) : dc_(dc), width_(width), format_(format) {}

  int Width(const std::string& text) { return text.empty() ? 0 : dc_.TextExtent(text).X; }

  // Splits one hard line at spaces so that each piece fits the width; a word
  // wider than the width stands alone, cut between characters for an edit control.
  void Break(const std::string& line, std::vector<std::string>& out) {
    std::string current;
    size_t i = 0;
    while (i < line.size()) {
      size_t end = line.find(' ', i);
      if (end == std::string::npos) end = line.size();
      std::string word = line.substr(i, end - i);
      std::string candidate = current.empty() ? word : current + " " + word;
      if (Width(candidate) <= width_ || current.empty()) {
        current = candidate;
      } else {
        out.push_back(current);
        current = word;
      }
      if ((format_ & DT_EDITCONTROL) && Width(current) > width_) CutLongWord(current, out);
      i = end + 1;
    }
    out.push_back(current);
  }

  // Shortens a line that does not fit until it does with "..." behind it;
  // the shown line's width is kept, so that it is measured once.
  void Ellipsis(TShownLine& line) {
    line.Width = Width(line.Text);
    if (line.Width <= width_) return;
    for (;;) {
      line.Width = Width(line.Text + "...");
      if (line.Width <= width_ || line.Text.empty()) break;
      line.Text.pop_back();
    }
    line.Text += "...";
  }

  int Width(TShownLine& line) {
    if (line.Width < 0) line.Width = Width(line.Text);
    return line.Width;
  }

 private:
  void CutLongWord(std::string& current, std::vector<std::string>& out) {
    while (current.size() > 1 && Width(current) > width_) {
      size_t fit = 1;
      while (fit < current.size() && Width(current.substr(0, fit + 1)) <= width_) ++fit;
      out.push_back(current.substr(0, fit));
      current.erase(0, fit);
    }
  }

  TDeviceContext& dc_;
  int width_;
  uint32_t format_;
};

}  // namespace

int TDeviceContext::DrawText(const std::string& text, TRect& rect, uint32_t format) {
  bool singleLine = format & DT_SINGLELINE;
  std::string shown = (format & DT_NOPREFIX) ? text : DropPrefixes(text);
  TTextLayout layout(*this, rect.Width(), format);
  std::vector<std::string> broken;
  for (const std::string& line : HardLines(shown, singleLine, format & DT_EXPANDTABS)) {
    if ((format & DT_WORDBREAK) && !singleLine) layout.Break(line, broken);
    else broken.push_back(line);
  }
  std::vector<TShownLine> lines;
  lines.reserve(broken.size());
  for (std::string& line : broken) lines.push_back({std::move(line)});
  // Measured before the lines, so that a line's last measure comes just before it is drawn.
  int lineHeight = TextExtent(" ").Y;
  if (format & DT_END_ELLIPSIS)
    for (TShownLine& line : lines) layout.Ellipsis(line);
  int height = lineHeight * int(lines.size());
  int top = rect.Top;
  if (singleLine && (format & DT_VCENTER)) top = rect.Top + (rect.Height() - lineHeight) / 2;
  else if (singleLine && (format & DT_BOTTOM)) top = rect.Bottom - lineHeight;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (TShownLine& line : lines) widest = std::max(widest, layout.Width(line));
    if (!(format & DT_WORDBREAK) || widest > rect.Width()) rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }
  SaveDC();
  if (!(format & DT_NOCLIP)) IntersectClipRect(rect);
  int y = top;
  for (TShownLine& line : lines) {
    int x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - layout.Width(line)) / 2;
    else if (format & DT_RIGHT) x = rect.Right - layout.Width(line);
    if (!line.Text.empty()) TextOut(x, y, line.Text);
    y += lineHeight;
  }
  RestoreDC();
  return (format & (DT_VCENTER | DT_BOTTOM)) && singleLine ? y - rect.Top : height;
}

}  // namespace kuv
