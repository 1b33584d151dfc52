/*
 * Turns drawing calls into PDF operators gathered in one string, which PageContent wraps in the
 * page's mapping. Drawing calls settle the clip through ApplyClip before they write colours, pen
 * or font, and then write the path or text with its painting operator. Settings are compared with
 * the ones last written and repeated only when they differ, so the record in applied_ has to be
 * dropped whenever a Q may have undone them. Coordinates are mapped to the surface before they are
 * written; fonts, images, shadings, hatches and forms come from the shared resources and are used
 * by name.
 */
#include "reports/rendering/pdf/pdf_content_dc.h"

#include <algorithm>
#include <cmath>

#include "reports/rendering/pages/bezier_figures.h"

namespace kuv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The platform's dash lengths: in pixels at 96 per inch for a cosmetic
// pen, in widths for a geometric one.
const std::vector<double>* Dashes(TPenStyle style, bool geometric) {
  // The tables are static, so the pointers handed out stay valid after the call. Null means an
  // unbroken line.
  static const std::vector<double> kDash = {18, 6}, kDot = {3, 3}, kDashDot = {9, 6, 3, 6},
                                   kDashDotDot = {9, 3, 3, 3, 3, 3}, kGeometricDash = {3, 1}, kGeometricDot = {1, 1},
                                   kGeometricDashDot = {3, 1, 1, 1}, kGeometricDashDotDot = {3, 1, 1, 1, 1, 1};
  switch (style) {
    case TPenStyle::psDash: return geometric ? &kGeometricDash : &kDash;
    case TPenStyle::psDot: return geometric ? &kGeometricDot : &kDot;
    case TPenStyle::psDashDot: return geometric ? &kGeometricDashDot : &kDashDot;
    case TPenStyle::psDashDotDot: return geometric ? &kGeometricDashDotDot : &kDashDotDot;
    case TPenStyle::psSolid: case TPenStyle::psClear: return nullptr;
  }
  return nullptr;
}

// Control characters have no glyph in WinAnsiEncoding: they keep their
// place as blanks, as the platform's text shows nothing for them.
unsigned char Printable(char c) { return static_cast<unsigned char>(c) < 32 ? ' ' : static_cast<unsigned char>(c); }

}  // namespace

// Only a reference to the resources is kept, so they must outlive the context.
TPdfContentDC::TPdfContentDC(TPdfResources& resources, int32_t ppi) : resources_(resources), ppi_(ppi) {}

TPdfContentDC::~TPdfContentDC() = default;

std::string TPdfContentDC::PageContent(double pageHeightPoints) {
  // At 96 pixels per inch the scale is 72 / 96 = 0.75. On a page 842 points high, pixel row 0
  // lands at 842 and row 96 at 842 - 72 = 770.
  std::string out = "q ";
  AppendPdfNumber(out, 72.0 / ppi_);
  out += " 0 0 ";
  AppendPdfNumber(out, -72.0 / ppi_);
  out += " 0 ";
  AppendPdfNumber(out, pageHeightPoints);
  out += " cm\n";
  out += content_;
  // The closing Q goes into the copy only; content_ and applied_ stay as they are, so drawing can
  // go on after this call.
  if (applied_.GroupOpen) out += "Q\n";
  out += "Q\n";
  return out;
}

// Gives one factor for widths and text sizes under a mapping that may differ by axis: scales of 2
// and -3 give 2. The absolute values keep the factor positive when an axis is mirrored.
double TPdfContentDC::SurfaceScale() const {
  const TMapping& m = State().Mapping;
  return std::min(std::abs(m.ScaleX()), std::abs(m.ScaleY()));
}

// Brings the stream's clip in line with the drawing state. PDF operators can only narrow a clip,
// so a change closes the open group and starts a new one from the state outside it. That Q also
// undoes colours, pen and font, which is why the whole record is reset, and why callers settle the
// clip before they write any setting.
void TPdfContentDC::ApplyClip() {
  const TDrawState& s = State();
  // The clip path is compared as a pointer, not by its figures: an equal path in another object
  // merely opens a new group. The rectangle counts only while clipping is on.
  if (applied_.ClipValid && applied_.Clipped == s.Clipped && applied_.ClipPath == s.ClipPath &&
      (!s.Clipped || applied_.Clip == s.Clip))
    return;
  if (applied_.GroupOpen) Put("Q\n");
  applied_ = TApplied{};
  applied_.ClipValid = true;
  applied_.Clipped = s.Clipped;
  applied_.Clip = s.Clip;
  applied_.ClipPath = s.ClipPath;
  if (!s.Clipped && !s.ClipPath) return;
  applied_.GroupOpen = true;
  Put("q ");
  if (s.Clipped) {
    AppendRect(s.Clip);
    Put("W n ");
  }
  if (s.ClipPath) {
    // The clip path is in surface coordinates already.
    TSurfaceScope surface(*this);
    AppendPath(*s.ClipPath);
    // This clip narrows the rectangle's, so with both set only their common area shows.
    Put("W* n ");
  }
  Put("\n");
}

void TPdfContentDC::SetFill(TColor color) {
  std::string op = PdfColor(color) + " rg\n";
  if (op == applied_.Fill) return;
  applied_.Fill = op;
  Put(op);
}

void TPdfContentDC::SetStroke(TColor color) {
  std::string op = PdfColor(color) + " RG\n";
  if (op == applied_.Stroke) return;
  applied_.Stroke = op;
  Put(op);
}

bool TPdfContentDC::SetPen() {
  const TPenState& pen = State().Pen;
  if (pen.Style == TPenStyle::psClear || pen.Color == clNone) return false;
  SetStroke(pen.Color);
  // A cosmetic pen is the device's thinnest line: width 0.
  const double width = pen.Geometric ? pen.Width * SurfaceScale() : 0;
  // Width, cap, join and dash make one string, so a change in one of them writes the whole setting
  // again.
  std::string op;
  AppendPdfNumber(op, width);
  op += pen.Geometric ? (pen.Cap == TPenCap::pcRound ? " w 1 J " : pen.Cap == TPenCap::pcSquare ? " w 2 J " : " w 0 J ")
                      : " w 1 J ";
  op += pen.Geometric ? (pen.Join == TPenJoin::pjRound ? "1 j [" : pen.Join == TPenJoin::pjMiter ? "0 j [" : "2 j [")
                      : "1 j [";
  if (const std::vector<double>* dashes = Dashes(pen.Style, pen.Geometric)) {
    // A geometric pen counts dashes in its own width, at least 1: a dash pen 4 wide gives 12 on
    // and 4 off. A cosmetic pen scales them from 96 per inch: at 300 the unit is 3.125, and 18 and
    // 6 become 56.25 and 18.75.
    const double unit = pen.Geometric ? std::max(width, 1.0) : ppi_ / 96.0;
    for (double d : *dashes) {
      AppendPdfNumber(op, d * unit);
      op += ' ';
    }
  }
  // A solid pen leaves the brackets empty, which ends the dash of an earlier pen.
  op += "] 0 d\n";
  if (op != applied_.Line) {
    applied_.Line = op;
    Put(op);
  }
  return true;
}

bool TPdfContentDC::SetBrushFill() {
  // From style 2 on the hatch wins, even over a clear brush; lower styles leave the fill to the
  // brush.
  if (hatch_ >= 2) {
    std::string op = "/Pattern cs /" + resources_.Hatch(hatch_, State().Brush.Color) + " scn\n";
    // Hatches share the Fill record with plain colours, so a change from one to the other is
    // noticed in both directions.
    if (op != applied_.Fill) {
      applied_.Fill = op;
      Put(op);
    }
    return true;
  }
  if (State().Brush.Clear || State().Brush.Color == clNone) return false;
  SetFill(State().Brush.Color);
  return true;
}

void TPdfContentDC::AppendPoint(double x, double y) {
  ToSurface(x, y);
  AppendPdfNumber(content_, x);
  content_ += ' ';
  AppendPdfNumber(content_, y);
  content_ += ' ';
}

// Takes a rectangle that is mapped already, unlike AppendPoint, which maps the point it is given;
// mapping here would apply the scale twice.
void TPdfContentDC::AppendRect(const TRect& r) {
  std::string op;
  AppendPdfNumber(op, r.Left);
  op += ' ';
  AppendPdfNumber(op, r.Top);
  op += ' ';
  AppendPdfNumber(op, r.Width());
  op += ' ';
  AppendPdfNumber(op, r.Height());
  op += " re ";
  Put(op);
}

void TPdfContentDC::AppendArc(const TPathElement& e, bool started) {
  // Pieces of at most 90 degrees, each one Bezier curve; angles run
  // counter-clockwise on the screen (y down). After a point the arc is
  // reached by a line, as the platform's angle arc does.
  const int pieces = std::max(1, int(std::ceil(std::abs(e.Sweep) / 90)));
  // k is the distance from an end point to its control point as a share of the radius: 4/3 *
  // tan(22.5 degrees) = 0.552 for a quarter circle. A sweep of 200 degrees makes three pieces of
  // 66.7 degrees. A negative sweep makes step and k negative, which turns the direction and the
  // control points together.
  const double step = e.Sweep / pieces * kPi / 180, k = 4.0 / 3 * std::tan(step / 4);
  auto x = [&](double angle) { return e.X + e.Radius * std::cos(angle); };
  auto y = [&](double angle) { return e.Y - e.Radius * std::sin(angle); };
  double a = e.Start * kPi / 180;
  AppendPoint(x(a), y(a));
  Put(started ? "l " : "m ");
  for (int i = 0; i < pieces; ++i, a += step) {
    const double b = a + step;
    // Both control points lie on the circle's tangents, one ahead of the start and one behind the
    // end, so that the pieces join smoothly.
    AppendPoint(x(a) - k * e.Radius * std::sin(a), y(a) - k * e.Radius * std::cos(a));
    AppendPoint(x(b) + k * e.Radius * std::sin(b), y(b) + k * e.Radius * std::cos(b));
    AppendPoint(x(b), y(b));
    Put("c ");
  }
}

void TPdfContentDC::AppendPath(const TPath& path) {
  bool started = false;
  for (const TPathElement& e : path.Elements()) {
    // An arc must know whether a point came before it, so the flag is read before this element
    // sets it. Text elements write nothing and leave it alone.
    const bool hadPoint = started;
    started = started || e.Kind != TPathElement::peText;
    switch (e.Kind) {
      case TPathElement::peMove: AppendPoint(e.X, e.Y); Put("m "); break;
      case TPathElement::peLine: AppendPoint(e.X, e.Y); Put("l "); break;
      case TPathElement::peClose: Put("h "); break;
      case TPathElement::peCurve:
        AppendPoint(e.X1, e.Y1);
        AppendPoint(e.X2, e.Y2);
        AppendPoint(e.X, e.Y);
        Put("c ");
        break;
      case TPathElement::peArc: AppendArc(e, hadPoint); break;
      case TPathElement::peText: break;  // text outlines are not drawn as paths here
    }
  }
}

void TPdfContentDC::FillRect(const TRect& rect) {
  ApplyClip();
  if (!SetBrushFill()) return;
  AppendRect(ToSurface(rect));
  Put("f\n");
}

void TPdfContentDC::Rectangle(const TRect& rect) {
  const TRect r = ToSurface(rect);
  // FillRect also settles the clip, which has to happen before SetPen writes the pen. The fill
  // covers the full bounds and the outline is stroked over its edge.
  FillRect(rect);
  if (r.Width() <= 0 || r.Height() <= 0 || !SetPen()) return;
  // The outline lies inside the bounds.
  const double inset = std::max(1.0, State().Pen.Geometric ? State().Pen.Width * SurfaceScale() : 1.0) / 2;
  std::string op;
  // The inset is half the pen's width: at scale 1 a pen 4 wide on a rectangle of 100 by 50 strokes
  // one of 96 by 46, moved in by 2, so the stroke's outer side meets the bounds.
  for (double v : {r.Left + inset, r.Top + inset, r.Width() - 2 * inset, r.Height() - 2 * inset}) {
    AppendPdfNumber(op, v);
    op += ' ';
  }
  Put(op + "re S\n");
}

void TPdfContentDC::Line(TPoint from, TPoint to) {
  ApplyClip();
  if (!SetPen()) return;
  AppendPoint(from.X, from.Y);
  Put("m ");
  AppendPoint(to.X, to.Y);
  Put("l S\n");
}

void TPdfContentDC::SetPixel(int x, int y, TColor color) {
  ApplyClip();
  SetFill(color);
  AppendRect(ToSurface(TRect{x, y, x + 1, y + 1}));
  Put("f\n");
}

TPoint TPdfContentDC::TextExtent(const std::string& text) {
  return resources_.TextMeasures().Extent(State().Font, text);
}

int TPdfContentDC::TextAscent() { return TextFont().Ascent; }

const TPdfContentDC::TTextFont& TPdfContentDC::TextFont() {
  // A null Pdf marks the cache as empty, so that a first font equal to a default TFontState is
  // still looked up. The returned reference shows another font after the next change, so it is not
  // to be kept.
  if (!textFont_.Pdf || !(textFont_.Font == State().Font)) {
    textFont_.Font = State().Font;
    textFont_.Pdf = &resources_.Fonts().Use(State().Font);
    textFont_.Ascent = resources_.TextMeasures().Ascent(State().Font);
  }
  return textFont_;
}

void TPdfContentDC::GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) {
  const TRect r = ToSurface(rect);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  ApplyClip();
  std::string shading = horizontal ? resources_.Shading(r.Left, 0, r.Right, 0, color1, color2)
                                   : resources_.Shading(0, r.Top, 0, r.Bottom, color1, color2);
  // The sh operator paints all of the clipped area, so the rectangle becomes the clip in a group
  // of its own, and the clip in force returns with Q.
  Put("q ");
  AppendRect(r);
  Put("W n /" + shading + " sh Q\n");
  ForgetState();
}

void TPdfContentDC::CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) {
  StretchRect(source, sourceRect, {dest.X, dest.Y, dest.X + sourceRect.Width(), dest.Y + sourceRect.Height()});
}

void TPdfContentDC::StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) {
  DrawPixels(source, sourceRect, destRect, 255);
}

void TPdfContentDC::AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect,
                               uint8_t alpha) {
  DrawPixels(source, sourceRect, destRect, alpha);
}

void TPdfContentDC::DrawPixels(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect,
                               uint8_t alpha) {
  // A source without a cairo raster has no pixels to read and draws nothing.
  auto* raster = dynamic_cast<TCairoDC*>(source.Raster());
  if (!raster) return;
  // Clamping to the raster keeps the reads inside its pixel array; an empty intersection draws
  // nothing.
  const int left = std::max(0, sourceRect.Left), top = std::max(0, sourceRect.Top);
  const int right = std::min(raster->Width(), sourceRect.Right), bottom = std::min(raster->Height(), sourceRect.Bottom);
  if (right <= left || bottom <= top) return;
  const int width = right - left, height = bottom - top;
  const uint32_t* pixels = raster->Pixels();
  std::string rgb, mask;
  rgb.reserve(size_t(width) * height * 3);
  mask.reserve(size_t(width) * height);
  bool opaque = true;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Premultiplied ARGB: the colour is divided by the pixel's alpha.
      const uint32_t p = pixels[size_t(y) * raster->Width() + x];
      const uint32_t a = p >> 24;
      // With pixel alpha 128 a stored red of 64 becomes 64 * 255 / 128 = 127, and a call with
      // alpha 128 gives the mask 128 * 128 / 255 = 64. A pixel with alpha 0 is written as black,
      // which also avoids a division by zero.
      for (int shift : {16, 8, 0}) rgb += char(a ? std::min<uint32_t>(255, ((p >> shift) & 0xFF) * 255 / a) : 0);
      const uint8_t shown = uint8_t(a * alpha / 255);
      opaque = opaque && shown == 255;
      mask += char(shown);
    }
  }
  // A mask of nothing but 255 would hide nothing, so it is dropped.
  if (opaque) mask.clear();
  DrawXObject(resources_.Image(width, height, rgb, mask), ToSurface(destRect));
}

void TPdfContentDC::DrawXObject(const std::string& name, const TRect& r) {
  // Only zero is turned away; a negative width or height passes into the matrix and mirrors the
  // picture.
  if (r.Width() == 0 || r.Height() == 0) return;
  ApplyClip();
  // The unit square to the rectangle, the picture's first row at its top.
  std::string op = "q ";
  // For left 10, top 20, width 100 and height 50 the matrix is 100 0 0 -50 10 70: the unit
  // square's upper edge, y = 1, lands at 70 - 50 = 20, the top.
  for (int v : {r.Width(), 0, 0, -r.Height(), r.Left, r.Bottom}) op += std::to_string(v) + ' ';
  Put(op + "cm /" + name + " Do Q\n");
  ForgetState();
}

void TPdfContentDC::DrawJpeg(const std::string& bytes, int32_t width, int32_t height, int32_t components,
                             const TRect& rect) {
  DrawXObject(resources_.Jpeg(width, height, components, bytes), ToSurface(rect));
}

void TPdfContentDC::DrawForm(const TRect& rect, const std::function<void()>& draw) {
  const TRect r = ToSurface(rect);
  // The clip is settled while content_ is still the page's, so that its group opens there and not
  // inside the form.
  ApplyClip();
  // The form starts in the page's state: the clip in force is inherited,
  // its own clips open and close inside it.
  std::string outer = std::move(content_);
  TApplied outerApplied = applied_;
  content_.clear();
  // The settings start unknown, but the clip is entered as applied, so drawing under the same clip
  // opens no group. GroupOpen stays false because the open group is the page's, and its Q must not
  // be written into the form.
  applied_ = TApplied{};
  applied_.ClipValid = true;
  applied_.Clipped = outerApplied.Clipped;
  applied_.Clip = outerApplied.Clip;
  applied_.ClipPath = outerApplied.ClipPath;
  draw();
  if (applied_.GroupOpen) Put("Q\n");
  std::string form = std::move(content_);
  content_ = std::move(outer);
  // Do leaves the graphics state as it found it, so the page's record holds again.
  applied_ = outerApplied;
  Put("/" + resources_.Form(form, r.Left, r.Top, r.Right, r.Bottom) + " Do\n");
}

void TPdfContentDC::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  TPath path;
  path.MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) path.LineTo(points[i].X, points[i].Y);
  path.Close();
  // Two points enclose no area, so they are only stroked.
  DrawPath(path, points.size() > 2, true);
}

void TPdfContentDC::Ellipse(const TRect& rect) { DrawPath(BezierEllipse(rect), true, true); }

void TPdfContentDC::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  DrawPath(BezierRoundRect(rect, cornerWidth, cornerHeight), true, true);
}

void TPdfContentDC::FillPath(const TPath& path, const TPathBrush& brush) {
  if (!brush.Gradient && brush.Alpha == 0) return;
  ApplyClip();
  if (!brush.Gradient) {
    SetFill(brush.Color);
    AppendPath(path);
    Put("f\n");
    return;
  }
  double x1 = brush.X1, y1 = brush.Y1, x2 = brush.X2, y2 = brush.Y2;
  // The gradient's end points go through the same mapping as the path, so the colours keep their
  // place in the figure when it is scaled.
  ToSurface(x1, y1);
  ToSurface(x2, y2);
  std::string shading = resources_.Shading(x1, y1, x2, y2, brush.Color, brush.Color2);
  Put("q ");
  AppendPath(path);
  Put("W n /" + shading + " sh Q\n");
  ForgetState();
}

void TPdfContentDC::StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) {
  if (alpha == 0) return;
  ApplyClip();
  SetStroke(color);
  std::string op;
  AppendPdfNumber(op, width * SurfaceScale());
  op += " w 0 J 0 j [] 0 d\n";
  // Sharing the Line record with SetPen makes the next pen be written again if it differs from
  // this stroke.
  if (op != applied_.Line) {
    applied_.Line = op;
    Put(op);
  }
  AppendPath(path);
  Put("S\n");
}

void TPdfContentDC::DrawPath(const TPath& path, bool fill, bool stroke) {
  ApplyClip();
  // Fill and pen are set before the path, as PDF allows no such operators between building a path
  // and painting it.
  fill = fill && SetBrushFill();
  stroke = stroke && SetPen();
  if (!fill && !stroke) return;
  AppendPath(path);
  // The starred operators fill by the even-odd rule: the middle of a five-pointed star drawn in
  // one line stays empty.
  Put(fill && stroke ? "B*\n" : fill ? "f*\n" : "S\n");
}

// Works in surface units and uses the fill colour already set. With c = 0 and s = 1, text turned
// by 90 degrees, "along" runs up the page and "down" runs to the right.
void TPdfContentDC::FillTurned(double x, double y, double c, double s, double width, double top, double bottom) {
  // Along the base line (c, -s) and down it (s, c), on the surface.
  std::string op;
  auto corner = [&](double along, double down, const char* verb) {
    AppendPdfNumber(op, x + along * c + down * s);
    op += ' ';
    AppendPdfNumber(op, y - along * s + down * c);
    op += verb;
  };
  corner(0, top, " m ");
  corner(width, top, " l ");
  corner(width, bottom, " l ");
  corner(0, bottom, " l h f\n");
  Put(op);
}

// Writes the text as one TJ array, with its background before it and its underline and strike-out
// after it. The given point is the top of the text; the base line lies one ascent below it, turned
// with the text.
void TPdfContentDC::ExtTextOut(int x, int y, const TRect* clip, const std::string& text,
                               const std::vector<int>* advances) {
  if (text.empty()) return;
  ApplyClip();
  const TFontState& f = State().Font;
  const TTextFont& textFont = TextFont();
  const TPdfFonts::TFont& font = *textFont.Pdf;
  const double scale = SurfaceScale();
  // A font of 10 points at 96 pixels per inch and scale 1 gives 10 * 96 / 72 = 13.33.
  const double size = f.Points * f.PixelsPerInch / 72.0 * scale;
  if (size <= 0) return;
  double x0 = x, y0 = y;
  ToSurface(x0, y0);
  // Escapement counts tenths of a degree, so 900 is a quarter turn.
  const double angle = f.Escapement * kPi / 1800, c = std::cos(angle), s = std::sin(angle);
  const double ascent = textFont.Ascent * scale;
  if (clip) {
    Put("q ");
    AppendRect(ToSurface(*clip));
    Put("W n\n");
  }
  // Where each character goes: its given advance, else where the
  // platform's replay puts it.
  std::string& shown = shown_;
  shown.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) shown[i] = char(Printable(text[i]));
  const size_t given = advances ? std::min(advances->size(), text.size()) : 0;
  // The replay is asked only when advances are missing: with five characters and three given
  // advances, the last two take theirs from it.
  const std::vector<int>* replayed =
      given < text.size() ? &resources_.TextAdvances().Advances(f, shown) : nullptr;
  std::vector<double>& steps = steps_;
  steps.resize(text.size());
  double width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    steps[i] = (i < given ? (*advances)[i] : (*replayed)[i]) * scale;
    width += steps[i];
  }
  if (State().BkMode == TBkMode::bmOpaque) {
    const TPoint extent = TextExtent(text);
    SetFill(State().BkColor);
    // The background is painted before BT, because paths cannot be painted inside a text object.
    FillTurned(x0, y0, c, s, extent.X * scale, 0, extent.Y * scale);
  }
  SetFill(State().TextColor);
  std::string fontOp = "/" + font.Resource + " ";
  AppendPdfNumber(fontOp, size);
  fontOp += " Tf ";
  // Straight into the content: a text is the most frequent drawing.
  std::string& op = content_;
  op += "BT ";
  // The font outlasts ET, so the next text in the same font and size needs no Tf.
  if (fontOp != applied_.Font) {
    applied_.Font = fontOp;
    op += fontOp;
  }
  // The page's mapping turns y downwards, which would show glyphs upside down. The matrix turns
  // them back: without an angle it is 1 0 0 -1 with the base line's start.
  for (double v : {c, -s, -s, -c, x0 + ascent * s, y0 + ascent * c}) {
    AppendPdfNumber(op, v);
    op += ' ';
  }
  op += "Tm [(";
  for (size_t i = 0; i < shown.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(shown[i]);
    // Unescaped, these characters would end or change the PDF string.
    if (ch == '\\' || ch == '(' || ch == ')') op += '\\';
    op += char(ch);
    if (i + 1 == shown.size()) break;
    // A TJ number moves the next glyph back by thousandths of the size.
    const double adjust = font.Metrics.Widths[ch - 32] - steps[i] * 1000 / size;
    if (std::abs(adjust) >= 0.5) {
      op += ")";
      AppendPdfNumber(op, std::round(adjust * 10) / 10);
      op += "(";
    }
  }
  op += ")] TJ ET\n";
  const double em = size / 1000;
  if (f.Underline) {
    // Font metrics count upwards from the base line, FillTurned downwards from the text's top,
    // hence the subtraction: a position of -100 at size 20 lies 2 below the base line.
    const double down = ascent - font.Metrics.UnderlinePosition * em;
    const double half = font.Metrics.UnderlineThickness * em / 2;
    FillTurned(x0, y0, c, s, width, down - half, down + half);
  }
  if (f.StrikeOut) {
    // The strike-out runs at 0.4 of the capitals' height above the base line.
    const double down = ascent - font.Metrics.CapHeight * em * 0.4;
    const double half = font.Metrics.UnderlineThickness * em / 2;
    FillTurned(x0, y0, c, s, width, down - half, down + half);
  }
  if (clip) {
    // Colour and font written inside this group end with it, so the record must be cleared or the
    // next text would go without them.
    Put("Q\n");
    ForgetState();
  }
}

}  // namespace kuv
