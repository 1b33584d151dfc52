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

enum class TPenStyle { psSolid, psDot, psClear };
enum class TBkMode { bmTransparent, bmOpaque };

struct TPenState {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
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
  bool operator==(const TFontState&) const = default;
};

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
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;    // measures only: rect's right and bottom are set
constexpr uint32_t DT_NOPREFIX = 0x0800;    // "&" is drawn, not taken as a prefix
constexpr uint32_t DT_EDITCONTROL = 0x2000;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// A path for anti-aliased drawing, in the context's coordinates (before the
// origin): lines, circular arcs (as the platform's angle arc: degrees from
// the x axis, counter-clockwise on the screen; a negative sweep turns
// clockwise) and the outline of text in the context's font.
struct TPathElement {
  enum TKind { peMove, peLine, peArc, peClose, peText } Kind;
  double X = 0, Y = 0;           // point, arc centre or text position
  double Radius = 0, Start = 0, Sweep = 0;
  std::string Text;
};

class TPath {
 public:
  TPath& MoveTo(double x, double y) { return Add({TPathElement::peMove, x, y, 0, 0, 0, {}}); }
  TPath& LineTo(double x, double y) { return Add({TPathElement::peLine, x, y, 0, 0, 0, {}}); }
  TPath& Arc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) {
    return Add({TPathElement::peArc, cx, cy, radius, startDegrees, sweepDegrees, {}});
  }
  TPath& Circle(double cx, double cy, double radius) { return Arc(cx, cy, radius, 0, 360).Close(); }
  TPath& Close() { return Add({TPathElement::peClose, 0, 0, 0, 0, 0, {}}); }
  TPath& Text(double x, double y, const std::string& text) {
    return Add({TPathElement::peText, x, y, 0, 0, 0, text});
  }
  const std::vector<TPathElement>& Elements() const { return elements_; }

 private:
  TPath& Add(TPathElement element) {
    elements_.push_back(std::move(element));
    return *this;
  }
  std::vector<TPathElement> elements_;
};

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

  void MoveTo(int x, int y) { state_.PenPos = {x, y}; }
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
  // The surface whose pixels this context shows (nullptr: none).
  virtual TDeviceContext* Raster() { return this; }
  // An off-screen bitmap of the size that this context can copy from
  // (nullptr: the context has none).
  virtual std::unique_ptr<TDeviceContext> CreateCompatibleBitmap(int, int) { return nullptr; }

 private:
  TDrawState state_;
  std::vector<TDrawState> saved_;
};

}  // namespace kuv
