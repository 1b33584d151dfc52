#pragma once
// The device context (HDC): a drawing target with the platform's pixel rules
// and a stack of drawing state. A filled rectangle covers [Left, Right) x
// [Top, Bottom), a one-pixel outline lies inside its bounds and a line leaves
// out its end point. Back ends (cairo, recording) implement the primitives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/rect.h"
#include "platform/graphics/color.h"

namespace kuv {

enum class TPenStyle { psSolid, psDot, psClear, psDash, psDashDot, psDashDotDot };
// Ends and joins of a geometric pen (a cosmetic pen is one pixel, round).
enum class TPenCap { pcRound, pcSquare, pcFlat };
enum class TPenJoin { pjRound, pjBevel, pjMiter };
enum class TBkMode { bmTransparent, bmOpaque };

struct TPenState {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  // A geometric pen strokes paths with its width, ends and joins, and its
  // dashes scale with the width.
  bool Geometric = false;
  TPenCap Cap = TPenCap::pcRound;
  TPenJoin Join = TPenJoin::pjRound;
};

struct TBrushState {
  TColor Color = clWhite;
  bool Clear = false;
};

struct TFontState {
  std::string Name = "DejaVu Sans";
  int Points = 8;  // at 96 pixels per inch
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  // The base line's angle in tenths of a degree, counter-clockwise.
  int Escapement = 0;
  // The device resolution the points are drawn at: a font of 12 points at
  // 300 pixels per inch is 50 pixels high.
  int PixelsPerInch = 96;
  bool operator==(const TFontState&) const = default;
};

// A path for anti-aliased drawing, in the context's coordinates (before the
// origin): lines, circular arcs (as the platform's angle arc: degrees from
// the x axis, counter-clockwise on the screen; a negative sweep turns
// clockwise) and the outline of text in the context's font.
struct TPathElement {
  enum TKind { peMove, peLine, peArc, peClose, peText, peCurve } Kind;
  double X = 0, Y = 0;           // point, arc centre, text position or curve end
  double Radius = 0, Start = 0, Sweep = 0;
  std::string Text;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a curve's control points
};

class TPath {
 public:
  TPath& MoveTo(double x, double y) { return Add({TPathElement::peMove, x, y, 0, 0, 0, {}}); }
  TPath& LineTo(double x, double y) { return Add({TPathElement::peLine, x, y, 0, 0, 0, {}}); }
  TPath& Arc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) {
    return Add({TPathElement::peArc, cx, cy, radius, startDegrees, sweepDegrees, {}});
  }
  TPath& Circle(double cx, double cy, double radius) { return Arc(cx, cy, radius, 0, 360).Close(); }
  TPath& CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
    return Add({TPathElement::peCurve, x, y, 0, 0, 0, {}, x1, y1, x2, y2});
  }
  TPath& Close() { return Add({TPathElement::peClose, 0, 0, 0, 0, 0, {}}); }
  TPath& Text(double x, double y, const std::string& text) {
    return Add({TPathElement::peText, x, y, 0, 0, 0, text});
  }
  const std::vector<TPathElement>& Elements() const { return elements_; }
  bool Empty() const { return elements_.empty(); }

 private:
  TPath& Add(TPathElement element) {
    elements_.push_back(std::move(element));
    return *this;
  }
  std::vector<TPathElement> elements_;
};

// The platform's mapping modes.
enum TMapMode : int {
  MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
  MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8
};

// Logical coordinates to device ones: (p - WindowOrg) x ViewportExt /
// WindowExt + ViewportOrg. MM_TEXT keeps extents of 1; the metric and
// English modes are fixed scales at 96 pixels per inch with y growing
// upwards; the isotropic mode keeps one scale on both axes.
struct TMapping {
  int Mode = MM_TEXT;
  TPoint WindowOrg, ViewportOrg;
  TPoint WindowExt{1, 1}, ViewportExt{1, 1};
  double ScaleX() const { return double(ViewportExt.X) / WindowExt.X; }
  double ScaleY() const { return double(ViewportExt.Y) / WindowExt.Y; }
  bool Scaled() const { return ScaleX() != 1 || ScaleY() != 1; }
  bool operator==(const TMapping&) const = default;
};

// Sets the mode as the context's SetMapMode does: the fixed modes fix the
// extents, MM_TEXT (and any unknown mode) brings back extents of 1.
void SetMappingMode(TMapping& mapping, int mode);

struct TDrawState {
  TPenState Pen;
  TBrushState Brush;
  TFontState Font;
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  TBkMode BkMode = TBkMode::bmOpaque;
  TPoint Origin;  // added to every coordinate
  TPoint PenPos;
  bool Clipped = false;
  TRect Clip;  // in surface coordinates, when Clipped
  // A further clip: the inside of a path (surface coordinates); none when null.
  std::shared_ptr<const TPath> ClipPath;
  TMapping Mapping;
};

// Format flags of DrawText (the platform's values).
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;     // single line only
constexpr uint32_t DT_BOTTOM = 0x0008;      // single line only
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_EXPANDTABS = 0x0040;  // a tab moves to the next stop of 8 characters
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;    // measures only: rect's right and bottom are set
constexpr uint32_t DT_NOPREFIX = 0x0800;    // "&" is drawn, not taken as a prefix
constexpr uint32_t DT_EDITCONTROL = 0x2000;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// What fills a path: one colour with an opacity (255 opaque), or a linear
// gradient from (X1, Y1) in colour 1 to (X2, Y2) in colour 2, each with its own.
struct TPathBrush {
  TColor Color = clBlack;
  uint8_t Alpha = 255;
  bool Gradient = false;
  TColor Color2 = clBlack;
  uint8_t Alpha2 = 255;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

class TDeviceContext {
 public:
  virtual ~TDeviceContext() = default;

  TDrawState& State() { return state_; }
  const TDrawState& State() const { return state_; }
  // Saves the drawing state; RestoreDC brings back the last saved one (a
  // restore without a save changes nothing and answers false).
  void SaveDC() { saved_.push_back(state_); }
  bool RestoreDC();

  // Narrows the clip to rect (in the current coordinates).
  void IntersectClipRect(const TRect& rect);

  // The mapping mode. Setting a mode other than the two scalable ones
  // fixes the extents; extents are set only in the scalable modes and a 0
  // extent is refused (false), as the platform does.
  void SetMapMode(int mode);
  bool SetWindowExtEx(int x, int y);
  bool SetViewportExtEx(int x, int y);
  void SetWindowOrgEx(int x, int y) { state_.Mapping.WindowOrg = {x, y}; }
  void SetViewportOrgEx(int x, int y) { state_.Mapping.ViewportOrg = {x, y}; }
  // A logical point or rectangle (normalised) on the surface: mapped, then
  // moved by the origin.
  TPoint ToSurface(TPoint p) const;
  TRect ToSurface(const TRect& rect) const;
  void ToSurface(double& x, double& y) const;
  // A logical length along x as surface pixels (at least 1 when not 0).
  int SurfaceWidth(int width) const;

  void MoveTo(int x, int y);
  // Draws with the pen from the pen position up to, not including, (x, y).
  void LineTo(int x, int y);

  virtual void FillRect(const TRect& rect) = 0;       // with the brush
  virtual void Rectangle(const TRect& rect) = 0;      // brush inside, pen outline inside the bounds
  virtual void Line(TPoint from, TPoint to) = 0;      // end point left out
  virtual void SetPixel(int x, int y, TColor color) = 0;
  virtual TColor GetPixel(int x, int y) = 0;          // clNone outside the surface
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual TPoint TextExtent(const std::string& text) = 0;
  // Linear gradient from colour1 to colour2, left to right or top to bottom.
  virtual void GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) = 0;
  // Copies the source's pixels of sourceRect (source coordinates) with their
  // top-left corner to dest; a plain copy, as the platform's block transfer.
  virtual void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) = 0;
  // The platform's polygon: brush inside (alternate filling), pen around the closed outline.
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  // The ellipse inscribed in rect: brush inside, pen outline inside the bounds.
  virtual void Ellipse(const TRect& rect) = 0;
  // A rectangle whose corners are quarter ellipses cornerWidth x cornerHeight.
  virtual void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) = 0;
  // The source's sourceRect scaled into destRect (nearest pixel, as the
  // platform's stretch in colour-on-colour mode).
  virtual void StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) = 0;
  // The source's sourceRect scaled into destRect and laid over what is there
  // with the source's own alpha (32-bit ARGB, premultiplied) times alpha / 255.
  virtual void AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) = 0;
  // Anti-aliased: fills the path (closing each figure) or strokes its outline.
  virtual void FillPath(const TPath& path, const TPathBrush& brush) = 0;
  virtual void StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) = 0;
  // The font's ascent: from a line's top to its base line.
  virtual int TextAscent() = 0;
  // Text laid out in rect by the DT_ flags, with the context's font, text
  // colour and background: hard line breaks unless DT_SINGLELINE, breaks
  // between words with DT_WORDBREAK, "..." closing a line that does not fit
  // with DT_END_ELLIPSIS, "&" marking the next character unless DT_NOPREFIX
  // ("&&" is one "&"), clipped to rect unless DT_NOCLIP. Answers the text's
  // height; with DT_CALCRECT draws nothing and sets rect's right and bottom.
  int DrawText(const std::string& text, TRect& rect, uint32_t format);
  // The page model's calls, in the platform's terms (device coordinates).
  // DrawPath fills the path with the brush (alternate filling, each figure
  // closed) when fill is set and strokes it with the pen when stroke is set.
  virtual void DrawPath(const TPath& path, bool fill, bool stroke) = 0;
  // Text at (x, y) in the font, turned by its escapement, clipped to clip
  // when given; with advances each character starts that many pixels after
  // the one before it (missing ones: the font's own widths).
  virtual void ExtTextOut(int x, int y, const TRect* clip, const std::string& text,
                          const std::vector<int>* advances) = 0;
  // The elliptic arc inside the bounds from the ray through start to the ray
  // through end, counter-clockwise; a chord closes it with a straight line,
  // a pie with the two radii. Inside a path bracket they add to the path.
  virtual void Arc(const TRect& bounds, TPoint start, TPoint end);
  virtual void Chord(const TRect& bounds, TPoint start, TPoint end);
  virtual void Pie(const TRect& bounds, TPoint start, TPoint end);
  // Clips to the inside of a path (nullptr: no path clip).
  virtual void SelectClipPath(std::shared_ptr<const TPath> path);
  // The platform's poly calls; the "To" forms start at the pen position and
  // leave it at their last point. Inside a path bracket they add to the path.
  void Polyline(const std::vector<TPoint>& points);
  void PolylineTo(const std::vector<TPoint>& points);
  // The platform's angle arc: a line from the pen position to the arc's
  // start, then the arc (degrees as in TPath::Arc); the pen ends at the
  // arc's end. Inside a path bracket they add to the path.
  void AngleArc(double cx, double cy, double radius, double startDegrees, double sweepDegrees);
  // Every three points after the first (or after the pen position) are two
  // control points and an end.
  void PolyBezier(const std::vector<TPoint>& points);
  void PolyBezierTo(const std::vector<TPoint>& points);
  void PolygonOrFigure(const std::vector<TPoint>& points);
  // The path bracket: between BeginPath and EndPath the calls above, MoveTo
  // and LineTo add to a path instead of drawing; the path is then filled,
  // stroked or made the clip, once.
  void BeginPath();
  void EndPath() { pathOpen_ = false; }
  void CloseFigure();
  void FillPathBracket() { UsePathBracket(true, false); }
  void StrokePathBracket() { UsePathBracket(false, true); }
  void StrokeAndFillPathBracket() { UsePathBracket(true, true); }
  void SelectClipPathBracket();

  // The surface whose pixels this context shows (nullptr: none).
  virtual TDeviceContext* Raster() { return this; }
  // An off-screen bitmap of the size that this context can copy from
  // (nullptr: the context has none).
  virtual std::unique_ptr<TDeviceContext> CreateCompatibleBitmap(int, int) { return nullptr; }

 protected:
  // True between BeginPath and the end of the bracket.
  bool PathOpen() const { return pathOpen_; }

 private:
  // Adds a figure to the open bracket's path, or draws it: true when added.
  bool AddToBracket(const TPath& figure);
  void UsePathBracket(bool fill, bool stroke);
  void ArcFigure(const TRect& bounds, TPoint start, TPoint end, int closing);

  TDrawState state_;
  std::vector<TDrawState> saved_;
  bool pathOpen_ = false;
  TPath bracket_;
};

// For its lifetime the context draws in surface coordinates: no origin,
// no mapping.
class TSurfaceScope {
 public:
  explicit TSurfaceScope(TDeviceContext& dc) : dc_(dc), origin_(dc.State().Origin), mapping_(dc.State().Mapping) {
    dc.State().Origin = {};
    dc.State().Mapping = {};
  }
  ~TSurfaceScope() {
    dc_.State().Origin = origin_;
    dc_.State().Mapping = mapping_;
  }
  TSurfaceScope(const TSurfaceScope&) = delete;
  TSurfaceScope& operator=(const TSurfaceScope&) = delete;

 private:
  TDeviceContext& dc_;
  TPoint origin_;
  TMapping mapping_;
};

}  // namespace kuv
