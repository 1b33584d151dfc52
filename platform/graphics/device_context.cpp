/*
 * Implements the part of the drawing context that needs no back end: the state stack, the clip,
 * the mapping to surface pixels, the path bracket, and the curves and poly figures. Figures are
 * built as a TPath in logical coordinates and offered to AddToBracket; when no bracket is open
 * they go to the virtual DrawPath instead. ToSurface is the one place where mapping and origin are
 * applied, and both kinds of clip are stored already converted by it. The pen position ties the
 * calls together, so a method that moves it does so only after its figure has been handed over.
 */
#include "platform/graphics/device_context.h"

#include <algorithm>
#include <cmath>

namespace kuv {

namespace {

enum { kOpenArc, kChord, kPie };

// The path on the surface of dc.
std::shared_ptr<const TPath> SurfacePath(const TPath& path, const TDeviceContext& dc) {
  // The result no longer depends on the mapping or origin, so later changes to either leave it
  // where it is.
  auto moved = std::make_shared<TPath>();
  for (const TPathElement& e : path.Elements()) {
    TPathElement m = e;
    dc.ToSurface(m.X, m.Y);
    dc.ToSurface(m.X1, m.Y1);
    dc.ToSurface(m.X2, m.Y2);
    m.Radius *= std::abs(dc.State().Mapping.ScaleX());
    switch (m.Kind) {
      case TPathElement::peMove: moved->MoveTo(m.X, m.Y); break;
      case TPathElement::peLine: moved->LineTo(m.X, m.Y); break;
      case TPathElement::peArc: moved->Arc(m.X, m.Y, m.Radius, m.Start, m.Sweep); break;
      case TPathElement::peClose: moved->Close(); break;
      case TPathElement::peText: moved->Text(m.X, m.Y, m.Text); break;
      case TPathElement::peCurve: moved->CurveTo(m.X1, m.Y1, m.X2, m.Y2, m.X, m.Y); break;
    }
  }
  return moved;
}

// Appends the points as Bezier segments (two control points and an end each).
void AddBeziers(TPath& path, const std::vector<TPoint>& points, size_t first) {
  for (size_t i = first; i + 2 < points.size(); i += 3)
    path.CurveTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
}

// The elliptic arc inside bounds, counter-clockwise on the screen from the
// ray through start to the ray through end (equal rays: the whole ellipse),
// as Bezier quarters at most.
void AddEllipticArc(TPath& path, const TRect& bounds, TPoint start, TPoint end) {
  // Dividing by the radii turns the ellipse into a unit circle, and the minus on y makes angles
  // grow counter-clockwise although y grows downwards.
  double cx = (bounds.Left + bounds.Right) / 2.0, cy = (bounds.Top + bounds.Bottom) / 2.0;
  double rx = std::abs(bounds.Right - bounds.Left) / 2.0, ry = std::abs(bounds.Bottom - bounds.Top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  auto angle = [&](TPoint p) { return std::atan2(-(p.Y - cy) / ry, (p.X - cx) / rx); };
  double from = angle(start), sweep = angle(end) - from;
  // Both angles lie within -pi to pi, so one full turn is enough to make the sweep positive; equal
  // rays give 0 and so become the whole ellipse.
  if (sweep <= 0) sweep += 2 * M_PI;
  // The small slack keeps rounding noise from adding a segment: a sweep of pi/2 gives one part, a
  // full turn four.
  int parts = std::max(1, int(std::ceil(sweep / (M_PI / 2) - 1e-9)));
  // k is the control points' distance along the tangent on the unit circle, about 0.552 for a
  // quarter.
  double step = sweep / parts, k = 4.0 / 3.0 * std::tan(step / 4);
  auto x = [&](double ux) { return cx + rx * ux; };
  auto y = [&](double uy) { return cy - ry * uy; };
  path.MoveTo(x(std::cos(from)), y(std::sin(from)));
  for (int i = 0; i < parts; ++i) {
    double a = from + i * step, b = a + step;
    path.CurveTo(x(std::cos(a) - k * std::sin(a)), y(std::sin(a) + k * std::cos(a)),
                 x(std::cos(b) + k * std::sin(b)), y(std::sin(b) - k * std::cos(b)), x(std::cos(b)), y(std::sin(b)));
  }
}

}  // namespace

// The bracket is not part of the saved state, so a restore brings back pen position, mapping and
// clips but neither closes nor empties an open path.
bool TDeviceContext::RestoreDC() {
  if (saved_.empty()) return false;
  state_ = saved_.back();
  saved_.pop_back();
  return true;
}

// The rectangle is converted at once and can only narrow an existing clip. Disjoint rectangles are
// stored as they come out: [0, 10) cut with [20, 30) gives Left 20 and Right 10.
void TDeviceContext::IntersectClipRect(const TRect& rect) {
  TRect r = ToSurface(rect);
  if (state_.Clipped) {
    r = {std::max(r.Left, state_.Clip.Left), std::max(r.Top, state_.Clip.Top), std::min(r.Right, state_.Clip.Right),
         std::min(r.Bottom, state_.Clip.Bottom)};
  }
  state_.Clipped = true;
  state_.Clip = r;
}

void SetMappingMode(TMapping& m, int mode) {
  // Units per inch of the fixed modes, on a screen of 96 pixels per inch.
  static const int kUnitsPerInch[] = {0, 0, 254, 2540, 100, 1000, 1440};
  m.Mode = mode;
  // The scalable modes keep whatever extents are in force until the extent setters change them.
  if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) return;
  if (mode < MM_LOMETRIC || mode > MM_TWIPS) {
    m.Mode = MM_TEXT;
    m.WindowExt = m.ViewportExt = {1, 1};
    return;
  }
  // One inch of units maps to 96 pixels, with y negated: in MM_LOMETRIC, 254 units right and up
  // become (96, -96).
  m.WindowExt = {kUnitsPerInch[mode], kUnitsPerInch[mode]};
  m.ViewportExt = {96, -96};
}

void TDeviceContext::SetMapMode(int mode) { SetMappingMode(state_.Mapping, mode); }

namespace {

// The isotropic mode shrinks the viewport extent of the larger scale so
// that both axes share the smaller one, keeping the signs.
void KeepIsotropic(TMapping& m) {
  if (m.Mode != MM_ISOTROPIC) return;
  // With window 100 x 100 and viewport 200 x 50 the scales are 2 and 0.5, so the viewport's X
  // becomes 50.
  double sx = std::abs(m.ScaleX()), sy = std::abs(m.ScaleY());
  if (sx > sy) m.ViewportExt.X = int(std::lround(sy * m.WindowExt.X));
  else if (sy > sx) m.ViewportExt.Y = int(std::lround(sx * m.WindowExt.Y));
}

// Sets one of the mapping's extents: only in the scalable modes, never to 0.
bool SetExtent(TMapping& m, TPoint TMapping::*extent, int x, int y) {
  // The fixed modes ignore the call yet still report success; only a 0 extent in a scalable mode
  // is refused.
  if (m.Mode != MM_ISOTROPIC && m.Mode != MM_ANISOTROPIC) return true;
  if (x == 0 || y == 0) return false;
  m.*extent = {x, y};
  KeepIsotropic(m);
  return true;
}

}  // namespace

bool TDeviceContext::SetWindowExtEx(int x, int y) { return SetExtent(state_.Mapping, &TMapping::WindowExt, x, y); }

bool TDeviceContext::SetViewportExtEx(int x, int y) { return SetExtent(state_.Mapping, &TMapping::ViewportExt, x, y); }

void TDeviceContext::ToSurface(double& x, double& y) const {
  const TMapping& m = state_.Mapping;
  // The window origin is in logical units and comes off before scaling; the viewport origin and
  // Origin are in pixels and are added unscaled.
  x = (x - m.WindowOrg.X) * m.ScaleX() + m.ViewportOrg.X + state_.Origin.X;
  y = (y - m.WindowOrg.Y) * m.ScaleY() + m.ViewportOrg.Y + state_.Origin.Y;
}

TPoint TDeviceContext::ToSurface(TPoint p) const {
  double x = p.X, y = p.Y;
  ToSurface(x, y);
  // The limit keeps the rounded value inside int however large the scale makes it.
  constexpr double kFar = 1 << 30;
  return {int(std::lround(std::clamp(x, -kFar, kFar))), int(std::lround(std::clamp(y, -kFar, kFar)))};
}

TRect TDeviceContext::ToSurface(const TRect& rect) const {
  if (!state_.Mapping.Scaled() && state_.Mapping.WindowOrg == state_.Mapping.ViewportOrg)
    return rect.Offset(state_.Origin.X, state_.Origin.Y);
  // A negative scale swaps the edges, so they are sorted again after mapping.
  TPoint a = ToSurface(TPoint{rect.Left, rect.Top}), b = ToSurface(TPoint{rect.Right, rect.Bottom});
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

int TDeviceContext::SurfaceWidth(int width) const {
  if (width == 0) return 0;
  // In MM_LOMETRIC a width of 1 is about 0.38 pixels and would round to nothing.
  return std::max(1, int(std::lround(width * std::abs(state_.Mapping.ScaleX()))));
}

void TDeviceContext::MoveTo(int x, int y) {
  state_.PenPos = {x, y};
  if (pathOpen_) bracket_.MoveTo(x, y);
}

void TDeviceContext::LineTo(int x, int y) {
  if (pathOpen_) {
    // A MoveTo made before BeginPath is not in the bracket, so the first line has to bring its own
    // starting point.
    if (bracket_.Empty()) bracket_.MoveTo(state_.PenPos.X, state_.PenPos.Y);
    bracket_.LineTo(x, y);
  } else {
    Line(state_.PenPos, {x, y});
  }
  state_.PenPos = {x, y};
}

// Compares with the pen position, so callers must move the pen only afterwards. Skipping the
// leading move keeps consecutive "To" calls in one figure, which a later Close then closes as a
// whole.
bool TDeviceContext::AddToBracket(const TPath& figure) {
  if (!pathOpen_) return false;
  for (const TPathElement& e : figure.Elements()) {
    // A figure that starts at the pen continues the path's current figure.
    bool atPen = e.X == state_.PenPos.X && e.Y == state_.PenPos.Y;
    if (e.Kind == TPathElement::peMove && &e == &figure.Elements().front() && atPen && !bracket_.Empty()) continue;
    if (e.Kind == TPathElement::peMove) bracket_.MoveTo(e.X, e.Y);
    else if (e.Kind == TPathElement::peLine) bracket_.LineTo(e.X, e.Y);
    else if (e.Kind == TPathElement::peCurve) bracket_.CurveTo(e.X1, e.Y1, e.X2, e.Y2, e.X, e.Y);
    else if (e.Kind == TPathElement::peArc) bracket_.Arc(e.X, e.Y, e.Radius, e.Start, e.Sweep);
    else if (e.Kind == TPathElement::peClose) bracket_.Close();
  }
  return true;
}

void TDeviceContext::AngleArc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) {
  TPath figure;
  figure.MoveTo(state_.PenPos.X, state_.PenPos.Y).Arc(cx, cy, radius, startDegrees, sweepDegrees);
  if (!AddToBracket(figure)) DrawPath(figure, false, true);
  const double end = (startDegrees + sweepDegrees) * M_PI / 180;
  // The y term is subtracted because angles run counter-clockwise: centre (100, 100), radius 50,
  // from 0 through 90 degrees ends at (100, 50).
  state_.PenPos = {int(std::lrint(cx + radius * std::cos(end))), int(std::lrint(cy - radius * std::sin(end)))};
}

void TDeviceContext::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  TPath figure;
  figure.MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) figure.LineTo(points[i].X, points[i].Y);
  if (!AddToBracket(figure)) DrawPath(figure, false, true);
}

void TDeviceContext::PolylineTo(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  TPath figure;
  figure.MoveTo(state_.PenPos.X, state_.PenPos.Y);
  for (const TPoint& p : points) figure.LineTo(p.X, p.Y);
  if (!AddToBracket(figure)) DrawPath(figure, false, true);
  state_.PenPos = points.back();
}

void TDeviceContext::PolyBezier(const std::vector<TPoint>& points) {
  // One start and one full segment are the minimum; leftover points that do not make up three are
  // ignored.
  if (points.size() < 4) return;
  TPath figure;
  figure.MoveTo(points[0].X, points[0].Y);
  AddBeziers(figure, points, 1);
  if (!AddToBracket(figure)) DrawPath(figure, false, true);
}

void TDeviceContext::PolyBezierTo(const std::vector<TPoint>& points) {
  if (points.size() < 3) return;
  TPath figure;
  figure.MoveTo(state_.PenPos.X, state_.PenPos.Y);
  AddBeziers(figure, points, 0);
  if (!AddToBracket(figure)) DrawPath(figure, false, true);
  // The end of the last complete segment, not the last point: with 7 points the pen goes to index
  // 5.
  state_.PenPos = points[(points.size() / 3) * 3 - 1];
}

void TDeviceContext::PolygonOrFigure(const std::vector<TPoint>& points) {
  if (!pathOpen_) return Polygon(points);
  if (points.size() < 2) return;
  bracket_.MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) bracket_.LineTo(points[i].X, points[i].Y);
  bracket_.Close();
}

void TDeviceContext::ArcFigure(const TRect& bounds, TPoint start, TPoint end, int closing) {
  TPath figure;
  AddEllipticArc(figure, bounds, start, end);
  // Bounds without width or height produce no curve, and then nothing is drawn or added.
  if (figure.Empty()) return;
  // This line is the pie's first radius; Close draws the second, back to the arc's start.
  if (closing == kPie) figure.LineTo((bounds.Left + bounds.Right) / 2.0, (bounds.Top + bounds.Bottom) / 2.0);
  if (closing != kOpenArc) figure.Close();
  if (!AddToBracket(figure)) DrawPath(figure, closing != kOpenArc, true);
}

void TDeviceContext::Arc(const TRect& bounds, TPoint start, TPoint end) { ArcFigure(bounds, start, end, kOpenArc); }
void TDeviceContext::Chord(const TRect& bounds, TPoint start, TPoint end) { ArcFigure(bounds, start, end, kChord); }
void TDeviceContext::Pie(const TRect& bounds, TPoint start, TPoint end) { ArcFigure(bounds, start, end, kPie); }

void TDeviceContext::SelectClipPath(std::shared_ptr<const TPath> path) {
  // Replaces the earlier path clip rather than intersecting with it; the rectangular clip is kept
  // separately and stays.
  state_.ClipPath = path ? SurfacePath(*path, *this) : nullptr;
}

void TDeviceContext::BeginPath() {
  bracket_ = TPath();
  pathOpen_ = true;
}

void TDeviceContext::CloseFigure() {
  if (pathOpen_) bracket_.Close();
}

void TDeviceContext::UsePathBracket(bool fill, bool stroke) {
  pathOpen_ = false;
  // The bracket is emptied before drawing, so the path serves once and a second call finds nothing
  // to draw. EndPath need not have been called.
  TPath path = std::move(bracket_);
  bracket_ = TPath();
  if (!path.Empty()) DrawPath(path, fill, stroke);
}

void TDeviceContext::SelectClipPathBracket() {
  pathOpen_ = false;
  // The points are mapped now, with the mapping in force at this call, not the one at the time
  // they were added. An empty bracket still selects a path, an empty one, and does not remove the
  // path clip as nullptr would.
  auto path = std::make_shared<const TPath>(std::move(bracket_));
  bracket_ = TPath();
  SelectClipPath(path);
}

}  // namespace kuv
