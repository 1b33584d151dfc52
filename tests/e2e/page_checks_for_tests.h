#pragma once
// Tests only: what a reader sees on a report's pages. Every text box of a
// page holds the lines it draws (measured as the page is drawn, at 96
// pixels per inch) and every clipped text stays inside its clip; the words
// a PDF viewer finds stand inside the boxes of the native page that hold
// them; and each page looks like its reference picture, kept small (grey,
// 48 pixels per inch) and compared with tolerance, tile by tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/cairo_dc.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "reports/rendering/pages/gm_font.h"
#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pages/gm_page_list.h"
#include "reports/rendering/pages/gm_page_raster.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "reports/rendering/pages/page_macros.h"

namespace kuv::test {

constexpr int32_t kCheckPpi = 96;
constexpr int32_t kReferencePpi = 48;

// A text box of a page in pixels at kCheckPpi, with the text it shows.
struct TShownBox {
  TRect Box;
  std::string Text;
};

// The width of each line of a text in the object's font, as the page draws it.
inline std::vector<int32_t> LineWidths(TDeviceContext& dc, const TGmBaseTextObject& object, const std::string& text) {
  TCanvas canvas(&dc);
  canvas.Font.PixelsPerInch = kCheckPpi;
  if (object.Font()) object.Font()->ApplyTo(canvas);
  std::vector<int32_t> widths;
  for (const std::string& line : SplitLines(text)) widths.push_back(canvas.TextWidth(line));
  return widths;
}

// The run's stamp in a page's header ("dd/mm/yy hh:nn - 0.00 min") written
// as one fixed stamp of the same form, so that the page's picture does not
// depend on the minute of the run or on the time its query took.
inline void SteadyRunStamp(TGmPage& page) {
  static const std::regex stamp(R"(\d\d/\d\d/\d\d \d\d:\d\d - \d+[.,]\d\d min)");
  for (int32_t i = 0; i < page.ObjectCount(); ++i)
    if (auto* text = dynamic_cast<TGmBaseTextObject*>(&page.Object(i)); text && std::regex_match(text->Text(), stamp)) {
      const char decimal = text->Text()[text->Text().size() - 7];  // the display locale's, kept
      text->SetText(std::string("17/12/26 09:30 - 0") + decimal + "00 min");
    }
}

// The right edge of a page's body in inches: the page's width less the
// right margin its list applies.
inline double BodyRight(const TGmPageList& list, const TGmPage& page) {
  return double(page.Width - list.AppliedMargins(page).Right);
}

// Checks the texts of a page drawn at kCheckPpi on dc (drawing lays out
// the boxes' lines; a free text ends inside the body, bodyRight inches from
// the page's left) and answers its text boxes; where names the page.
inline std::vector<TShownBox> CheckPageTexts(TGmPage& page, TDeviceContext& dc, int32_t number, int32_t count,
                                             double bodyRight, const std::string& where) {
  TGmDrawInfo info;
  info.Page = number;
  info.NumPages = count;
  info.PpiX = info.PpiY = kCheckPpi;
  std::vector<TShownBox> boxes;
  for (int32_t i = 0; i < page.ObjectCount(); ++i) {
    TGmBaseObject& object = page.Object(i);
    if (auto* box = dynamic_cast<TGmTextBoxObject*>(&object)) {
      const TRect r = box->DeviceRect(kCheckPpi, kCheckPpi);
      const int32_t inner = r.Width() - 2 * int32_t(std::lround(box->TextPadding * kCheckPpi));
      const std::string shown = ExpandPageMacros(box->Text(), info);
      boxes.push_back({r, shown});
      if (shown.find_first_not_of(" \r\n") == std::string::npos) continue;
      for (int32_t width : LineWidths(dc, *box, box->WrappedText()))
        EXPECT_LE(width, inner + 1) << where << ": \"" << Cp1252ToUtf8(shown) << "\" in a box " << r.Width()
                                    << " pixels wide at (" << r.Left << ", " << r.Top << ")";
    } else if (auto* text = dynamic_cast<TGmTextObject*>(&object)) {
      TPoint corners[4];
      text->GetBoundsCorners(info, corners);
      if (text->ClipRect().Degenerate()) {
        const int32_t right = int32_t(std::ceil(bodyRight * kCheckPpi));
        EXPECT_LE(corners[1].X, right + 1) << where << ": \"" << Cp1252ToUtf8(text->Text())
                                           << "\" runs past the body's right edge at " << right;
        continue;
      }
      const TGmExtRect& c = text->ClipRect();
      const int32_t left = int32_t(std::floor(c.Left * kCheckPpi)), right = int32_t(std::ceil(c.Right * kCheckPpi));
      EXPECT_TRUE(corners[0].X >= left - 1 && corners[1].X <= right + 1)
          << where << ": \"" << Cp1252ToUtf8(text->Text()) << "\" clipped to " << left << ".." << right;
    }
  }
  return boxes;
}

// Where a page's texts leave ink when the page is drawn at ppi: for each
// text object with something to show, its index on the page and the box
// (in pixels at ppi) of the pixels its text darkens, told from what the
// object draws with no text (a box's fill and borders).
struct TTextInk {
  int32_t Object = 0;
  TRect Ink;
};

inline std::vector<TTextInk> TextInk(TGmPage& page, int32_t number, int32_t count, int32_t ppi) {
  const int32_t width = ToDevice(page.Width, ppi), height = ToDevice(page.Height, ppi);
  TCairoDC drawn(width, height), bare(width, height);
  TGmDrawInfo info{number, ppi, ppi, count};
  auto luma = [](uint32_t p) { return int32_t((299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000); };
  std::vector<TTextInk> inks;
  for (int32_t i = 0; i < page.ObjectCount(); ++i) {
    auto* text = dynamic_cast<TGmBaseTextObject*>(&page.Object(i));
    if (!text || ExpandPageMacros(text->Text(), info).find_first_not_of(" \r\n") == std::string::npos) continue;
    // The rows the text can reach: its extent and its box, a line's height further either way.
    TPoint corners[4];
    text->GetBoundsCorners(info, corners);
    const TRect box = text->DeviceRect(ppi, ppi);
    const int32_t line = corners[2].Y - corners[0].Y;
    const int32_t top = std::max(std::min(corners[0].Y, box.Top) - line, 0);
    const int32_t bottom = std::min(std::max(corners[2].Y, box.Bottom) + line, height);
    TCanvas canvas(&drawn), without(&bare);
    for (TCanvas* c : {&canvas, &without}) {
      c->Brush.Color = clWhite;
      c->Brush.Style = TBrushStyle::bsSolid;
      c->FillRect({0, top, width, bottom});
    }
    text->Draw(canvas, info);
    const std::string shown = text->Text();
    text->SetText("");
    text->Draw(without, info);
    text->SetText(shown);
    const uint32_t *a = drawn.Pixels(), *b = bare.Pixels();
    TRect ink{width, height, -1, -1};
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        if (std::abs(luma(a[at]) - luma(b[at])) < 96) continue;
        ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
      }
    if (ink.Right > ink.Left) inks.push_back({i, ink});
  }
  return inks;
}

// The words pdftotext finds on each page: (page, xMin, yMin, xMax, yMax,
// text in Windows-1252), in points.
struct TPdfWord {
  int32_t Page = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::string Text;
};

inline double AttributeNumber(const std::string& tag, const std::string& name) {
  const size_t at = tag.find(name + "=\"");
  return at == std::string::npos ? 0 : std::strtod(tag.c_str() + at + name.size() + 2, nullptr);
}

// Reads the -bbox output of pdftotext (XHTML: a page element per page, a
// word element per word, "&amp;", "&lt;", "&gt;" and "&quot;" escaped).
inline std::vector<TPdfWord> ReadPdfWords(const std::string& xhtml) {
  std::vector<TPdfWord> words;
  int32_t page = 0;
  for (size_t at = xhtml.find('<'); at != std::string::npos; at = xhtml.find('<', at + 1)) {
    if (xhtml.compare(at, 6, "<page ") == 0) ++page;
    if (xhtml.compare(at, 6, "<word ") != 0) continue;
    const size_t tagEnd = xhtml.find('>', at), close = xhtml.find("</word>", at);
    if (tagEnd == std::string::npos || close == std::string::npos) break;
    const std::string tag = xhtml.substr(at, tagEnd - at);
    std::string text = xhtml.substr(tagEnd + 1, close - tagEnd - 1);
    for (const auto& [escaped, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (size_t e = text.find(escaped); e != std::string::npos; e = text.find(escaped, e + 1))
        text.replace(e, std::string(escaped).size(), plain);
    words.push_back({page, AttributeNumber(tag, "xMin"), AttributeNumber(tag, "yMin"), AttributeNumber(tag, "xMax"),
                     AttributeNumber(tag, "yMax"), Utf8ToCp1252(text)});
  }
  return words;
}

// A word of the PDF that starts inside a native box showing it ends inside
// that box: a word past its box is drawn cut in a viewer.
inline void CheckPdfWords(const std::vector<TPdfWord>& words, const std::vector<std::vector<TShownBox>>& pages,
                          const std::string& where) {
  const double toPixels = double(kCheckPpi) / 72;
  for (const TPdfWord& word : words) {
    if (word.Page < 1 || word.Page > int32_t(pages.size())) continue;
    const double x = word.XMin * toPixels, y = (word.YMin + word.YMax) / 2 * toPixels;
    for (const TShownBox& shown : pages[size_t(word.Page - 1)]) {
      const TRect& r = shown.Box;
      const bool starts = x >= r.Left - 1 && x <= r.Right + 1 && y >= r.Top && y <= r.Bottom;
      if (!starts || shown.Text.find(word.Text) == std::string::npos) continue;
      EXPECT_LE(word.XMax * toPixels, r.Right + 1.5)
          << where << " page " << word.Page << ": \"" << Cp1252ToUtf8(word.Text) << "\" runs past its box at ("
          << r.Left << ", " << r.Top << "), " << r.Width() << " pixels wide";
      break;
    }
  }
}

// No word of a PDF ends past its page's body: bodyRights holds each page's
// right edge of the body in inches.
inline void CheckPdfWordsInsideBodies(const std::vector<TPdfWord>& words, const std::vector<double>& bodyRights,
                                      const std::string& where) {
  int32_t past = 0;
  for (const TPdfWord& word : words) {
    if (word.Page < 1 || word.Page > int32_t(bodyRights.size())) continue;
    // Less than a pixel at kCheckPpi over: the last glyph ends at its
    // face's width, the replay's rounding of it aside.
    const double right = bodyRights[size_t(word.Page - 1)] * 72;
    if (word.XMax < right + 72.0 / kCheckPpi) continue;
    if (++past <= 5)
      ADD_FAILURE() << where << " page " << word.Page << ": \"" << Cp1252ToUtf8(word.Text) << "\" ends at "
                    << word.XMax << " pt, past the body's right edge at " << right << " pt";
  }
  EXPECT_EQ(past, 0) << where << ": words past the body's right edge";
}

// The picture at 48 ppi in grey, each pixel the mean of a 2 x 2 block of
// the one drawn at 96 ppi, rounded down to a step of 16 so that its PNG
// stays small.
inline std::vector<uint8_t> GreyHalf(TCairoDC& drawn, int32_t& width, int32_t& height) {
  width = drawn.Width() / 2;
  height = drawn.Height() / 2;
  std::vector<uint8_t> grey(size_t(width) * size_t(height));
  const uint32_t* pixels = drawn.Pixels();
  auto luma = [&](int x, int y) {
    const uint32_t p = pixels[size_t(y) * size_t(drawn.Width()) + size_t(x)];
    return (299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      grey[size_t(y) * size_t(width) + size_t(x)] =
          uint8_t((luma(2 * x, 2 * y) + luma(2 * x + 1, 2 * y) + luma(2 * x, 2 * y + 1) + luma(2 * x + 1, 2 * y + 1)) / 4 &
                  0xF0);
  return grey;
}

// A grey picture as a PNG.
inline void SaveGreyPng(const std::vector<uint8_t>& grey, int32_t width, int32_t height, const std::string& path) {
  TCairoDC picture(width, height);
  uint32_t* pixels = picture.Pixels();
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint32_t level = grey[i];
    pixels[i] = 0xFF000000u | level << 16 | level << 8 | level;
  }
  picture.PixelsChanged();
  picture.SavePng(path);
}

// The page against its reference: every 8 x 8 tile's mean difference
// within tolerance (a digit missing from a number moves a tile by far
// more; a header's query time by less). KUV_WRITE_REFERENCES=1 writes the
// reference instead; a mismatch keeps the picture beside the log.
inline void ExpectPageLikeGreyReference(TCairoDC& drawn, const std::string& reference, const std::string& where) {
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> grey = GreyHalf(drawn, width, height);
  if (std::getenv("KUV_WRITE_REFERENCES")) SaveGreyPng(grey, width, height, reference);
  if (!FileExists(reference)) return ADD_FAILURE() << where << ": no reference " << reference;
  auto expected = TCairoDC::LoadPng(reference);
  ASSERT_EQ(expected->Width(), width) << where;
  ASSERT_EQ(expected->Height(), height) << where;
  constexpr int kTile = 8;
  constexpr double kTolerance = 12;
  double worst = 0;
  int worstX = 0, worstY = 0;
  for (int ty = 0; ty < height; ty += kTile)
    for (int tx = 0; tx < width; tx += kTile) {
      double sum = 0;
      int count = 0;
      for (int y = ty; y < std::min(ty + kTile, height); ++y)
        for (int x = tx; x < std::min(tx + kTile, width); ++x, ++count)
          sum += std::abs(int(grey[size_t(y) * size_t(width) + size_t(x)]) - int(GetRValue(expected->GetPixel(x, y))));
      if (sum / count > worst) {
        worst = sum / count;
        worstX = tx;
        worstY = ty;
      }
    }
  EXPECT_LE(worst, kTolerance) << where << ": unlike " << reference << " near (" << worstX << ", " << worstY
                               << ") at " << kReferencePpi << " ppi";
  if (worst > kTolerance) SaveGreyPng(grey, width, height, where + ".actual.png");
}

}  // namespace kuv::test
