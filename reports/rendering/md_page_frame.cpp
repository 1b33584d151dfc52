/*
 * Sizes the header and footer of a report's pages, then draws them on the preview's canvas. Setup
 * fixes the heights through MeasureHeader before pages are drawn, and DrawHeader later lays out
 * its parts with the same fonts, gaps and logo box, so a change to one of the two usually needs
 * the same change in the other. DrawParameterBlock serves both passes through its measureOnly
 * switch. Fonts, brush and pen changed along the way are put back by a keeper object when the
 * method ends.
 */
#include "reports/rendering/md_page_frame.h"

#include <algorithm>

#include "client/ui/image_file.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "platform/values/display_locale.h"
#include "reports/rendering/md_preview_ex.h"

namespace kuv::Reports {

namespace {

// Gaps of the header, inches.
constexpr Extended kLogoGap = 0.05;
constexpr Extended kLineGap = 0.03;
constexpr Extended kTitleGap = 0.04;
// The date line starts 0.2 inch down, so this floor leaves it another 0.2 inch however low the
// title line is.
constexpr Extended kLeastTextPart = 0.4;
constexpr Extended kNameGap = 0.05;
constexpr Extended kValueGap = 0.06;
constexpr Extended kBlockGap = 0.05;
constexpr Extended kRuleGap = 0.02;
constexpr Extended kFooterTextGap = 0.01;
// The page number and the date stand this far left of the header's right edge.
constexpr Extended kRightColumn = 1.5;
constexpr Extended kDateTop = 0.2;

TCanvasFont FrameFont(const char* name, int points, bool bold = false) {
  TCanvasFont font;
  font.Name = name;
  font.Points = points;
  font.Bold = bold;
  font.Color = clBlack;
  return font;
}

// Restores the canvas's font, brush and pen when the frame is done with them.
class TCanvasStateKeeper {
 public:
  explicit TCanvasStateKeeper(TGmCanvas& canvas)
      : canvas_(canvas), font_(canvas.Font), brush_(canvas.Brush), pen_(canvas.Pen) {}
  ~TCanvasStateKeeper() {
    canvas_.Font = font_;
    canvas_.Brush = brush_;
    canvas_.Pen = pen_;
  }
  // A copy would write the saved state back a second time, at some later moment.
  TCanvasStateKeeper(const TCanvasStateKeeper&) = delete;
  TCanvasStateKeeper& operator=(const TCanvasStateKeeper&) = delete;

 private:
  TGmCanvas& canvas_;
  TCanvasFont font_;
  TCanvasBrush brush_;
  TPenState pen_;
};

// Acts on the object the canvas added last, so it has to follow the drawing call directly. Does
// nothing when there is no last object or it is not a visible one.
void MakeUnselectable(TGmCanvas& canvas) {
  TGmBaseObject* last = canvas.LastObject;
  if (auto* visible = last ? last->AsVisible() : nullptr) visible->Selectable = false;
}

// The lines of a text, split at CR LF or LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // The end > start test keeps an empty line from looking at the character before it. In
    // "A=1\r\nB=2" end is 4 and stop is 3, giving "A=1", and the next line starts at 5. A line
    // break at the very end adds no empty line.
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

void TMDPageFrame::Setup() {
  // Dropped before loading, so that a loader error leaves no logo of an earlier setup behind.
  Logo.reset();
  if (!Settings.LogoFile.empty()) Logo = LoadImageFile(LogoPath(Settings.LogoFile));
  TGmHeader& header = preview_.Header();
  // The frame is drawn here, not by the page list: a hidden header or
  // footer takes no room.
  header.AutoHeight = false;
  preview_.Footer().AutoHeight = false;
  // Provisional height: the logo is scaled to the header rectangle, so one must exist before the
  // header can be measured.
  header.SetHeight(gmMillimeters, Logo ? 30 : 10);
  TGmExtRect rect = preview_.HeaderArea().AsExtRect();
  header.SetHeight(gmInches, MeasureHeader(rect.Right - rect.Left, rect.Bottom - rect.Top));
  preview_.Footer().SetHeight(gmMillimeters, 10);
  // Comes before the height is saved, so a hidden header is saved as 0 too.
  if (ShowHeader == TShowOption::soHide) header.SetHeight(gmInches, 0);
  header.SavedHeight = header.Height.AsInches();
  // Saved in millimetres, while the header's saved height is in inches.
  preview_.Footer().SavedHeight = preview_.Footer().Height.AsUnit(gmMillimeters);
  TGmCanvas& canvas = preview_.Canvas();
  canvas.DefaultMeasurement = gmPixels;
  canvas.CoordsRelativeTo = gmFromUserMargins;
}

// Keeps the logo's proportions: it fills the height unless that makes it wider than a third of the
// header. A 1000 x 100 logo in 6 by 1.15 inches would be 11.5 wide, so it becomes 2 by 0.2. Needs
// a loaded logo.
TGmExtPoint TMDPageFrame::LogoBox(Extended width, Extended height) const {
  Extended w = Logo->Width(), h = Logo->Height();
  TGmExtPoint box{w / h * height, height};
  if (box.X > width / 3) box = {width / 3, h / w * (width / 3)};
  return box;
}

// The given height limits only the logo; the text part may exceed it, and the parameter block is
// added on top. A square logo in 30 mm (1.181 inches) gets a box 1.131 high, and the gap brings it
// back to 1.181.
Extended TMDPageFrame::MeasureHeader(Extended width, Extended height) {
  TGmCanvas& canvas = preview_.Canvas();
  TCanvasStateKeeper keeper(canvas);
  Extended logoPart = Logo ? LogoBox(width, height - kLogoGap).Y + kLogoGap : 0;
  Extended textPart = 0;
  if (Settings.HeaderOn) {
    canvas.SetFont(Settings.HeaderFont);
    textPart = canvas.TextHeight(Settings.HeaderText) + kLineGap;
  }
  canvas.SetFont(FrameFont("Tahoma", 12));
  // "Ag" stands for one title line, so the header's height does not depend on the title's wording.
  textPart = std::max(textPart + canvas.TextHeight("Ag") + kTitleGap, kLeastTextPart);
  return DrawParameterBlock(canvas, 0, width, true) + std::max(logoPart, textPart);
}

// Measuring and drawing share the same wrapping, so the height answered by a measuring call fits
// what a drawing call of the same width puts out.
Extended TMDPageFrame::DrawParameterBlock(TGmCanvas& canvas, Extended top, Extended width, bool measureOnly) {
  std::vector<std::string> lines = Lines(Parameters);
  if (lines.empty()) return 0;
  TCanvasStateKeeper keeper(canvas);
  const TCanvasFont regular = FrameFont("Tahoma", 8), bold = FrameFont("Tahoma", 8, true);
  canvas.SetFont(regular);
  const Extended lineHeight = canvas.TextHeight("Ag");
  canvas.Brush = {clWhite, TBrushStyle::bsSolid};
  Extended x = 0, y = top;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Splits at the first '=', so "A=B=C" gives "A:" and "B=C". Without '=' the whole line becomes
    // the name and the value stays empty.
    size_t equals = lines[i].find('=');
    std::string name = lines[i].substr(0, equals) + ":";
    std::string value = equals == std::string::npos ? std::string() : lines[i].substr(equals + 1);
    // Added before the value is measured, so the wrapping counts the comma.
    if (i + 1 < lines.size()) value += ",";
    canvas.SetFont(bold);
    Extended nameWidth = canvas.TextWidth(name) + kNameGap;
    canvas.SetFont(regular);
    Extended valueWidth = canvas.TextWidth(value) + kValueGap;
    // A pair wider than the whole line starts no empty line of its own.
    if (x > 0 && x + nameWidth + valueWidth > width) {
      y += lineHeight;
      x = 0;
    }
    if (!measureOnly) {
      canvas.SetFont(bold);
      DrawText(canvas, name, x, y);
      canvas.SetFont(regular);
      DrawText(canvas, value, x + nameWidth, y);
    }
    x += nameWidth + valueWidth;
  }
  // Both gaps are positive, so x is above 0 after any pair and the last line is always counted.
  if (x > 0) y += lineHeight;
  return y - top + kBlockGap;
}

void TMDPageFrame::DrawText(TGmCanvas& canvas, const std::string& text, Extended x, Extended y) {
  canvas.TextOut(text, gmInches, x, y);
  MakeUnselectable(canvas);
}

void TMDPageFrame::DrawRule(TGmCanvas& canvas, Extended y, Extended width) {
  canvas.Line(gmInches, 0, y, width, y);
  MakeUnselectable(canvas);
}

void TMDPageFrame::DrawHeader(TGmValueRect& area, TGmCanvas& canvas) {
  if (ShowHeader == TShowOption::soHide || preview_.SuppressFrameOnCurrentPage) return;
  const TGmExtRect rect = area.AsExtRect();
  const Extended h = rect.Bottom - rect.Top, w = rect.Right - rect.Left;
  TCanvasStateKeeper keeper(canvas);
  // Measured first because the block is aligned to the bottom. With h = 0.58 and a block of 0.18,
  // the block starts at 0.40, its upper rule lies at 0.38 and the lower rule at 0.56, inside the
  // block's closing gap.
  const Extended block = DrawParameterBlock(canvas, 0, w, true);
  DrawParameterBlock(canvas, h - block, w, false);
  Extended textLeft = 0;
  if (Logo) {
    // When the text part decided the header's height, the logo gets that extra height too and can
    // be larger than it was when measured.
    TGmExtPoint box = LogoBox(w, h - block - kLogoGap);
    canvas.Draw(*Logo, gmInches, 0, 0, box.X, box.Y);
    MakeUnselectable(canvas);
    textLeft = box.X + kLogoGap;
  }
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  if (block > 0) DrawRule(canvas, h - kRuleGap - block, w);
  DrawRule(canvas, h - kRuleGap, w);
  canvas.Brush = {clWhite, TBrushStyle::bsSolid};
  Extended y = 0;
  if (Settings.HeaderOn) {
    canvas.SetFont(Settings.HeaderFont);
    DrawText(canvas, Settings.HeaderText, textLeft, 0);
    y = canvas.TextHeight(Settings.HeaderText) + kLineGap;
  }
  canvas.SetFont(FrameFont("tahoma", 12));
  DrawText(canvas, Title, textLeft, y);
  canvas.SetFont(FrameFont("tahoma", 8));
  // The total is not filled in here: the marker goes into the page's text as it stands.
  DrawText(canvas, std::string("pág. "_w) + std::to_string(preview_.CurrentPage()) + "/{NUMPAGES}", w - kRightColumn, 0);
  canvas.SetFont(FrameFont("tahoma", 7));
  // Milliseconds to minutes: 30000 gives 0.5, shown with two decimals. The 1000.0 keeps the
  // division out of integers.
  const std::string minutes = FormatFloat("0.00", QueryTime / 1000.0 / 60, DisplaySeparators());
  DrawText(canvas, FormatDateTime("dd/mm/yy hh:nn", Now()) + " - " + minutes + " min", w - kRightColumn, kDateTop);
}

void TMDPageFrame::DrawFooter(TGmValueRect& area, TGmCanvas& canvas) {
  // FooterOn switches the whole footer, whereas HeaderOn governs only the custom line of the
  // header.
  if (!Settings.FooterOn || preview_.SuppressFrameOnCurrentPage) return;
  const TGmExtRect rect = area.AsExtRect();
  // The area is in page coordinates and the canvas draws from the user margins, so the top margin
  // comes off: 10.5 with a margin of 0.5 is drawn at 10.0.
  const Extended top = rect.Top - preview_.Margins().Top.AsInches();
  TCanvasStateKeeper keeper(canvas);
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  DrawRule(canvas, top, rect.Right - rect.Left);
  canvas.SetFont(Settings.FooterFont);
  DrawText(canvas, Settings.FooterText, 0, top + kFooterTextGap);
}

}  // namespace kuv::Reports
