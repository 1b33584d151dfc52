#include "platform/graphics/cairo_dc.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/exception.h"
#include "platform/core/library_leak_suppressions.h"
#include "platform/graphics/font_libraries.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

constexpr int kMaxBitmapSide = 32768;

void SetCairoColor(cairo_t* cr, TColor color, uint8_t alpha = 255) {
  TColor rgb = ColorToRGB(color);
  cairo_set_source_rgba(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0, alpha / 255.0);
}

void AddCairoStop(cairo_pattern_t* pattern, double offset, TColor color, uint8_t alpha) {
  TColor rgb = ColorToRGB(color);
  cairo_pattern_add_color_stop_rgba(pattern, offset, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0,
                                    GetBValue(rgb) / 255.0, alpha / 255.0);
}

// An ellipse (or, with corner radii, a rounded rectangle) traced clockwise
// inside x, y, w, h; radii of 0 give square corners.
void CairoRoundRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  struct Corner {
    double cx, cy, from;
  } corners[] = {{x + w - rx, y + ry, -M_PI / 2}, {x + w - rx, y + h - ry, 0}, {x + rx, y + h - ry, M_PI / 2},
                 {x + rx, y + ry, M_PI}};
  cairo_new_sub_path(cr);
  for (const Corner& c : corners) {
    cairo_save(cr);
    cairo_translate(cr, c.cx, c.cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c.from, c.from + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

// A pango layout of the text in the state's font; with singleGlyphs each
// character keeps a glyph of its own (no ligatures), as when drawn alone.
PangoLayout* MakeCairoLayout(PangoContext* context, const TFontState& font, const std::string& text,
                             bool singleGlyphs = false) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.Name.c_str());
  // The context measures at 96 pixels per inch: other resolutions scale the
  // size. Faces beyond kMaxFontPixels (cairo mishandles glyphs that large)
  // are drawn at that size. A size below 0 (a damaged record) counts by
  // its magnitude, as the platform takes a negative height.
  constexpr double kMaxFontPixels = 20000;
  double pixels = std::min(std::abs(double(font.Points) * font.PixelsPerInch / 72), kMaxFontPixels);
  pango_font_description_set_size(description, int(std::lround(pixels * 72 / 96 * PANGO_SCALE)));
  pango_font_description_set_weight(description, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // Texts are Windows-1252; pango speaks UTF-8.
  const std::string utf8 = Cp1252ToUtf8(text);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  if (font.Underline || font.StrikeOut || singleGlyphs) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.Underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.StrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    if (singleGlyphs) pango_attr_list_insert(attributes, pango_attr_font_features_new("liga=0,clig=0,dlig=0,calt=0"));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  return layout;
}

// Sets the widths of the layout's glyphs so that character i starts at
// starts[i] (starts holds one more entry, the end of the text): a cluster
// (a character with its marks) takes the space of its characters, its last
// glyph making up the difference. byteChar maps the layout's UTF-8 bytes to
// the characters they encode.
void SetGlyphAdvances(PangoLayout* layout, const std::vector<size_t>& byteChar, const std::vector<int>& starts) {
  auto charAt = [&](int byte) { return byteChar[std::min<size_t>(size_t(std::max(byte, 0)), byteChar.size() - 1)]; };
  for (GSList* lines = pango_layout_get_lines(layout); lines; lines = lines->next) {
    for (GSList* runs = static_cast<PangoLayoutLine*>(lines->data)->runs; runs; runs = runs->next) {
      auto* run = static_cast<PangoGlyphItem*>(runs->data);
      PangoGlyphString* glyphs = run->glyphs;
      const int itemStart = run->item->offset;
      // The clusters' starts in text order, whatever the direction: a
      // cluster's text runs to the next one, the last to the item's end.
      std::vector<int> clusters(glyphs->log_clusters, glyphs->log_clusters + glyphs->num_glyphs);
      std::sort(clusters.begin(), clusters.end());
      clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
      clusters.push_back(run->item->length);
      for (int g = 0; g < glyphs->num_glyphs;) {
        const int cluster = glyphs->log_clusters[g];
        int end = g + 1;
        while (end < glyphs->num_glyphs && glyphs->log_clusters[end] == cluster) ++end;
        const int clusterEnd = *std::upper_bound(clusters.begin(), clusters.end(), cluster);
        int space = (starts[charAt(itemStart + clusterEnd)] - starts[charAt(itemStart + cluster)]) * PANGO_SCALE;
        for (int i = g; i < end - 1; ++i) space -= glyphs->glyphs[i].geometry.width;
        glyphs->glyphs[end - 1].geometry.width = space;
        g = end;
      }
    }
  }
}

// A line far outside the surface (beyond margin around it) is cut to the
// margin, so that stepping along it stays within the surface's size; lines
// within the margin are left exactly as they are. False when nothing is left.
bool CutToMargin(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1, int64_t margin, int64_t width, int64_t height) {
  const double low[2] = {double(-margin), double(-margin)}, high[2] = {double(width + margin), double(height + margin)};
  auto inside = [&](int64_t x, int64_t y) { return x >= low[0] && x <= high[0] && y >= low[1] && y <= high[1]; };
  if (inside(x0, y0) && inside(x1, y1)) return true;
  // Liang-Barsky.
  const double p0[2] = {double(x0), double(y0)}, d[2] = {double(x1 - x0), double(y1 - y0)};
  double t0 = 0, t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    for (double edge : {low[axis], high[axis]}) {
      double q = edge == low[axis] ? p0[axis] - edge : edge - p0[axis];
      double p = edge == low[axis] ? -d[axis] : d[axis];
      if (p == 0) {
        if (q < 0) return false;
        continue;
      }
      double t = q / p;
      if (p < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  x1 = std::llround(p0[0] + t1 * d[0]);
  y1 = std::llround(p0[1] + t1 * d[1]);
  x0 = std::llround(p0[0] + t0 * d[0]);
  y0 = std::llround(p0[1] + t0 * d[1]);
  return true;
}

}  // namespace

TCairoDC::TCairoDC(int width, int height, bool transparent) : width_(width), height_(height) {
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
    throw Exception("Invalid bitmap size");
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  if (!transparent) FillArea({0, 0, width, height}, clWhite);
}

TCairoDC::~TCairoDC() {
  for (auto& [key, layout] : layouts_) g_object_unref(layout);
  if (longLayout_) g_object_unref(longLayout_);
  if (text_) g_object_unref(text_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

PangoLayout* TCairoDC::TextLayout(const std::string& text) {
  constexpr size_t kMaxLayouts = 512, kMaxKeptText = 64;
  const TFontState& font = State().Font;
  if (lastLayout_ && lastText_ == text && lastFont_ == font) return lastLayout_;
  lastLayout_ = nullptr;
  if (text.size() > kMaxKeptText) {  // long texts rarely recur: only the last one is kept
    if (longLayout_) g_object_unref(longLayout_);
    longLayout_ = MakeCairoLayout(TextContext(), font, text);
    return Remembered(longLayout_, font, text);
  }
  // The key is built in a kept string: a cell's text is looked up a few
  // times per paint, and building a fresh key each time cost more than the find.
  thread_local std::string key;
  key.assign(font.Name);
  key += '\0';
  key += std::to_string(font.Points);
  key += '/';
  key += std::to_string(font.PixelsPerInch);
  key += char('0' + font.Bold + 2 * font.Italic + 4 * font.Underline + 8 * font.StrikeOut);
  key += text;
  auto found = layouts_.find(key);
  if (found != layouts_.end()) return Remembered(found->second, font, text);
  if (layouts_.size() >= kMaxLayouts) {
    for (auto& [unused, layout] : layouts_) g_object_unref(layout);
    layouts_.clear();
  }
  return Remembered(layouts_.emplace(key, MakeCairoLayout(TextContext(), font, text)).first->second, font, text);
}

PangoLayout* TCairoDC::Remembered(PangoLayout* layout, const TFontState& font, const std::string& text) {
  lastLayout_ = layout;
  lastFont_ = font;
  lastText_ = text;
  return layout;
}

PangoContext* TCairoDC::TextContext() {
  if (!text_) {
    KeepFontLibrariesLoaded();
    text_ = pango_cairo_create_context(cr_);
    pango_cairo_context_set_resolution(text_, 96);
  }
  return text_;
}

void TCairoDC::SavePng(const std::string& path) {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw Exception("Cannot write " + path);
}

void TCairoDC::ApplyClip() {
  const TDrawState& state = State();
  if (appliedClip_.Valid && appliedClip_.Clipped == state.Clipped && appliedClip_.Path == state.ClipPath &&
      (!state.Clipped || appliedClip_.Clip == state.Clip))
    return;
  appliedClip_ = {true, state.Clipped, state.Clip, state.ClipPath};
  cairo_reset_clip(cr_);
  if (State().Clipped) {
    const TRect& clip = State().Clip;
    cairo_rectangle(cr_, clip.Left, clip.Top, std::max(0, clip.Width()), std::max(0, clip.Height()));
    cairo_clip(cr_);
  }
  if (State().ClipPath) {
    AddPath(*State().ClipPath);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
}

void TCairoDC::FillArea(const TRect& rect, TColor color) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  if (!State().ClipPath) return FillPixels(rect, color);
  ApplyClip();
  SetCairoColor(cr_, color);
  cairo_rectangle(cr_, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_fill(cr_);
}

// An opaque rectangle under a rectangular clip is written straight into the
// pixels: for the small cells of grids and pages cairo's path, pattern and
// compositor set-up cost more than the fill itself. The pixels are the same.
void TCairoDC::FillPixels(TRect rect, TColor color) {
  const TDrawState& state = State();
  rect = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width_), std::min(rect.Bottom, height_)};
  if (state.Clipped)
    rect = {std::max(rect.Left, state.Clip.Left), std::max(rect.Top, state.Clip.Top),
            std::min(rect.Right, state.Clip.Right), std::min(rect.Bottom, state.Clip.Bottom)};
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  const TColor rgb = ColorToRGB(color);
  const uint32_t argb = 0xFF000000u | uint32_t(GetRValue(rgb)) << 16 | uint32_t(GetGValue(rgb)) << 8 | GetBValue(rgb);
  cairo_surface_flush(surface_);
  auto* bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
  const int stride = cairo_image_surface_get_stride(surface_) / 4;
  // A grid line (one pixel wide or high) is a few stores: pixman's set-up per call cost more.
  if (rect.Width() == 1 || rect.Height() == 1) {
    for (int y = rect.Top; y < rect.Bottom; ++y) std::fill_n(bits + ptrdiff_t(y) * stride + rect.Left, rect.Width(), argb);
  } else {
    pixman_fill(bits, stride, 32, rect.Left, rect.Top, rect.Width(), rect.Height(), argb);
  }
  cairo_surface_mark_dirty_rectangle(surface_, rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TCairoDC::FillRect(const TRect& rect) {
  if (State().Brush.Clear) return;
  FillArea(ToSurface(rect), State().Brush.Color);
}

void TCairoDC::Rectangle(const TRect& rect) {
  // The one-pixel outline lies inside the bounds on the surface.
  if (State().Mapping.Scaled()) {
    TRect onSurface = ToSurface(rect);
    TSurfaceScope surface(*this);
    return Rectangle(onSurface);
  }
  FillRect({rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  TPoint corners[] = {{rect.Left, rect.Top}, {rect.Right - 1, rect.Top}, {rect.Right - 1, rect.Bottom - 1},
                      {rect.Left, rect.Bottom - 1}, {rect.Left, rect.Top}};
  for (int i = 0; i < 4; ++i) Line(corners[i], corners[i + 1]);
  // The closing line leaves out its end point, which the first line drew.
}

void TCairoDC::PlotPen(int x, int y) {
  const TPenState& pen = State().Pen;
  int half = (pen.Width - 1) / 2;
  FillArea({x - half, y - half, x - half + pen.Width, y - half + pen.Width}, pen.Color);
}

void TCairoDC::Line(TPoint from, TPoint to) {
  const TPenState& pen = State().Pen;
  if (pen.Style == TPenStyle::psClear) return;
  TPoint a = ToSurface(from), b = ToSurface(to);
  int64_t fx = a.X, fy = a.Y, tx = b.X, ty = b.Y;
  if (!CutToMargin(fx, fy, tx, ty, std::max(width_, height_) + int64_t{pen.Width} + 2, width_, height_)) return;
  int x = int(fx), y = int(fy), x1 = int(tx), y1 = int(ty);
  if (pen.Style == TPenStyle::psSolid && (x == x1 || y == y1)) {
    // Level or upright: the pixels the steps below would plot (the end point
    // left out), filled at once; a border would otherwise cost a fill a pixel.
    const int fromX = x <= x1 ? x : x1 + 1, toX = x < x1 ? x1 - 1 : x;
    const int fromY = y <= y1 ? y : y1 + 1, toY = y < y1 ? y1 - 1 : y;
    if (x == x1 && y == y1) return;
    const int half = (pen.Width - 1) / 2;
    FillArea({fromX - half, fromY - half, toX - half + pen.Width, toY - half + pen.Width}, pen.Color);
    return;
  }
  // Bresenham; a dotted pen draws every second pixel, starting with the first.
  int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  int error = dx + dy;
  for (int step = 0; x != x1 || y != y1; ++step) {
    if (pen.Style == TPenStyle::psSolid || step % 2 == 0) PlotPen(x, y);
    int doubled = 2 * error;
    if (doubled >= dy) { error += dy; x += sx; }
    if (doubled <= dx) { error += dx; y += sy; }
  }
}

void TCairoDC::SetPixel(int x, int y, TColor color) {
  TPoint p = ToSurface(TPoint{x, y});
  FillArea({p.X, p.Y, p.X + 1, p.Y + 1}, color);
}

uint32_t TCairoDC::Argb(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

TColor TCairoDC::GetPixel(int x, int y) {
  TPoint p = ToSurface(TPoint{x, y});
  x = p.X;
  y = p.Y;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  uint32_t argb = Argb(x, y);
  return RGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

uint8_t TCairoDC::GetAlpha(int x, int y) {
  TPoint p = ToSurface(TPoint{x, y});
  return uint8_t(Argb(p.X, p.Y) >> 24);
}

void TCairoDC::TextOut(int x, int y, const std::string& text) {
  // A turned font runs along its base line's angle, as the platform draws it.
  if (State().Font.Escapement != 0) return ExtTextOut(x, y, nullptr, text, nullptr);
  PangoLayout* layout = TextLayout(text);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  ApplyClip();
  if (State().BkMode == TBkMode::bmOpaque) FillArea(ToSurface(TRect{x, y, x + w, y + h}), State().BkColor);
  SetCairoColor(cr_, State().TextColor);
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);  // text is always smoothed
  ApplyMapping();
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  cairo_new_path(cr_);  // the current point is not part of the saved state
  cairo_restore(cr_);
}

std::unique_ptr<TDeviceContext> TCairoDC::CreateCompatibleBitmap(int width, int height) {
  return std::make_unique<TCairoDC>(std::max(width, 1), std::max(height, 1));
}

TPoint TCairoDC::TextExtent(const std::string& text) {
  int w = 0, h = 0;
  pango_layout_get_pixel_size(TextLayout(text), &w, &h);
  return {w, h};
}

std::vector<int> TCairoDC::CharacterWidths(const std::string& text) {
  std::vector<int> widths;
  widths.reserve(text.size());
  PangoLayoutIter* iter = pango_layout_get_iter(TextLayout(text));
  do {
    PangoRectangle extents;
    pango_layout_iter_get_char_extents(iter, &extents);
    widths.push_back(int(std::lround(double(extents.width) / PANGO_SCALE)));
  } while (pango_layout_iter_next_char(iter));
  pango_layout_iter_free(iter);
  // The iterator ends on the paragraph's end, which is no character.
  widths.resize(std::min(widths.size(), text.size()));
  return widths;
}

void TCairoDC::GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  TRect area = ToSurface(rect);
  TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  cairo_pattern_t* pattern = horizontal ? cairo_pattern_create_linear(area.Left, 0, area.Right, 0)
                                        : cairo_pattern_create_linear(0, area.Top, 0, area.Bottom);
  cairo_pattern_add_color_stop_rgb(pattern, 0, GetRValue(c1) / 255.0, GetGValue(c1) / 255.0, GetBValue(c1) / 255.0);
  cairo_pattern_add_color_stop_rgb(pattern, 1, GetRValue(c2) / 255.0, GetGValue(c2) / 255.0, GetBValue(c2) / 255.0);
  ApplyClip();
  cairo_set_source(cr_, pattern);
  cairo_rectangle(cr_, area.Left, area.Top, area.Width(), area.Height());
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
}

uint32_t* TCairoDC::Pixels() {
  cairo_surface_flush(surface_);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

void TCairoDC::PixelsChanged() { cairo_surface_mark_dirty(surface_); }

void TCairoDC::CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) {
  StretchRect(source, sourceRect, {dest.X, dest.Y, dest.X + sourceRect.Width(), dest.Y + sourceRect.Height()});
}

template <class MakePath>
void TCairoDC::FillAndFrame(MakePath makePath) {
  ApplyClip();
  cairo_save(cr_);
  ApplyMapping();
  if (!State().Brush.Clear) {
    makePath(0.0);
    SetCairoColor(cr_, State().Brush.Color);
    cairo_fill(cr_);
  }
  const TPenState& pen = State().Pen;
  if (pen.Style != TPenStyle::psClear) {
    makePath(pen.Width / 2.0);
    SetCairoColor(cr_, pen.Color);
    // Mapped, a pen is one surface pixel at its thinnest.
    cairo_set_line_width(cr_, State().Mapping.Scaled() ? std::max<double>(pen.Width, DevicePixel()) : pen.Width);
    double dot = 1;
    if (pen.Style == TPenStyle::psDot) cairo_set_dash(cr_, &dot, 1, 0);
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
}

void TCairoDC::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  if (!State().Brush.Clear && points.size() > 2) {
    ApplyClip();
    cairo_save(cr_);
    ApplyMapping();
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    for (const TPoint& p : points) cairo_line_to(cr_, p.X, p.Y);
    cairo_close_path(cr_);
    SetCairoColor(cr_, State().Brush.Color);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
  for (size_t i = 0; i < points.size(); ++i) Line(points[i], points[(i + 1) % points.size()]);
}

void TCairoDC::Ellipse(const TRect& rect) {
  RoundRect(rect, rect.Width(), rect.Height());
}

void TCairoDC::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FillAndFrame([&](double inset) {
    CairoRoundRectPath(cr_, rect.Left + inset, rect.Top + inset, rect.Width() - 2 * inset, rect.Height() - 2 * inset,
                       cornerWidth / 2.0 - inset, cornerHeight / 2.0 - inset);
  });
}

void TCairoDC::Transfer(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, int op,
                        uint8_t alpha) {
  auto* raster = dynamic_cast<TCairoDC*>(source.Raster());
  if (!raster) throw Exception("Cannot copy from a context without pixels");
  if (sourceRect.Width() <= 0 || sourceRect.Height() <= 0 || destRect.Width() <= 0 || destRect.Height() <= 0) return;
  cairo_surface_flush(raster->surface_);
  TRect to = ToSurface(destRect);
  TPoint from{sourceRect.Left + source.State().Origin.X, sourceRect.Top + source.State().Origin.Y};
  const bool unscaled = to.Width() == sourceRect.Width() && to.Height() == sourceRect.Height();
  if (alpha == 255 && unscaled && op == CAIRO_OPERATOR_SOURCE && CopyPixels(*raster, from, to)) return;
  ApplyClip();
  cairo_save(cr_);
  if (alpha == 255 && unscaled) {
    // Unscaled and opaque: the rectangle filled from the source, without a clip of its own.
    cairo_set_source_surface(cr_, raster->surface_, to.Left - from.X, to.Top - from.Y);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr_, cairo_operator_t(op));
    cairo_rectangle(cr_, to.Left, to.Top, to.Width(), to.Height());
    cairo_fill(cr_);
    cairo_restore(cr_);
    return;
  }
  cairo_rectangle(cr_, to.Left, to.Top, to.Width(), to.Height());
  cairo_clip(cr_);
  cairo_translate(cr_, to.Left, to.Top);
  cairo_scale(cr_, double(to.Width()) / sourceRect.Width(), double(to.Height()) / sourceRect.Height());
  cairo_set_source_surface(cr_, raster->surface_, -from.X, -from.Y);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr_, cairo_operator_t(op));
  cairo_paint_with_alpha(cr_, alpha / 255.0);
  cairo_restore(cr_);
}

// An unscaled copy of pixels that all lie on another source, under a
// rectangular clip, is written straight into the pixels, as FillPixels does:
// cairo's pattern and compositor set-up cost more than a grid row's copy.
// Both surfaces hold the same format, so the pixels are the same.
bool TCairoDC::CopyPixels(TCairoDC& source, TPoint from, TRect to) {
  const TDrawState& state = State();
  if (&source == this || state.ClipPath) return false;
  TRect cut{std::max(to.Left, 0), std::max(to.Top, 0), std::min(to.Right, width_), std::min(to.Bottom, height_)};
  if (state.Clipped)
    cut = {std::max(cut.Left, state.Clip.Left), std::max(cut.Top, state.Clip.Top), std::min(cut.Right, state.Clip.Right),
           std::min(cut.Bottom, state.Clip.Bottom)};
  if (cut.Right <= cut.Left || cut.Bottom <= cut.Top) return true;
  const int x = from.X + cut.Left - to.Left, y = from.Y + cut.Top - to.Top;
  if (x < 0 || y < 0 || x + cut.Width() > source.width_ || y + cut.Height() > source.height_) return false;
  cairo_surface_flush(surface_);
  auto* sourceBits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source.surface_));
  auto* bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
  if (!pixman_blt(sourceBits, bits, cairo_image_surface_get_stride(source.surface_) / 4,
                  cairo_image_surface_get_stride(surface_) / 4, 32, 32, x, y, cut.Left, cut.Top, cut.Width(),
                  cut.Height()))
    return false;
  cairo_surface_mark_dirty_rectangle(surface_, cut.Left, cut.Top, cut.Width(), cut.Height());
  return true;
}

void TCairoDC::StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) {
  Transfer(source, sourceRect, destRect, CAIRO_OPERATOR_SOURCE, 255);
}

void TCairoDC::AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) {
  Transfer(source, sourceRect, destRect, CAIRO_OPERATOR_OVER, alpha);
}

void TCairoDC::AddPath(const TPath& path) {
  cairo_new_path(cr_);
  for (const TPathElement& e : path.Elements()) {
    switch (e.Kind) {
      case TPathElement::peMove: cairo_move_to(cr_, e.X, e.Y); break;
      case TPathElement::peLine: cairo_line_to(cr_, e.X, e.Y); break;
      case TPathElement::peClose: cairo_close_path(cr_); break;
      case TPathElement::peCurve: cairo_curve_to(cr_, e.X1, e.Y1, e.X2, e.Y2, e.X, e.Y); break;
      case TPathElement::peArc: {
        // Counter-clockwise on the screen is the negative direction of cairo's angles.
        double from = -e.Start * M_PI / 180, to = -(e.Start + e.Sweep) * M_PI / 180;
        if (e.Sweep >= 0) cairo_arc_negative(cr_, e.X, e.Y, e.Radius, from, to);
        else cairo_arc(cr_, e.X, e.Y, e.Radius, from, to);
        break;
      }
      case TPathElement::peText: {
        cairo_move_to(cr_, e.X, e.Y);
        pango_cairo_layout_path(cr_, TextLayout(e.Text));
        break;
      }
    }
  }
}

void TCairoDC::FillPath(const TPath& path, const TPathBrush& brush) {
  ApplyClip();
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  ApplyMapping();
  AddPath(path);
  cairo_pattern_t* gradient = nullptr;
  if (brush.Gradient) {
    gradient = cairo_pattern_create_linear(brush.X1, brush.Y1, brush.X2, brush.Y2);
    AddCairoStop(gradient, 0, brush.Color, brush.Alpha);
    AddCairoStop(gradient, 1, brush.Color2, brush.Alpha2);
    cairo_set_source(cr_, gradient);
  } else {
    SetCairoColor(cr_, brush.Color, brush.Alpha);
  }
  cairo_fill(cr_);
  if (gradient) cairo_pattern_destroy(gradient);
  cairo_restore(cr_);
}

void TCairoDC::StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) {
  ApplyClip();
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  ApplyMapping();
  AddPath(path);
  SetCairoColor(cr_, color, alpha);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void TCairoDC::ApplyMapping() {
  const TMapping& m = State().Mapping;
  cairo_translate(cr_, State().Origin.X + m.ViewportOrg.X, State().Origin.Y + m.ViewportOrg.Y);
  cairo_scale(cr_, m.ScaleX(), m.ScaleY());
  cairo_translate(cr_, -m.WindowOrg.X, -m.WindowOrg.Y);
}

double TCairoDC::DevicePixel() const {
  const TMapping& m = State().Mapping;
  return 1 / std::min(std::abs(m.ScaleX()), std::abs(m.ScaleY()));
}

void TCairoDC::SetPenStroke() {
  const TPenState& pen = State().Pen;
  // A cosmetic pen, and any pen at its thinnest, is one pixel of the surface.
  double width = pen.Geometric ? std::max<double>(pen.Width, DevicePixel()) : DevicePixel();
  cairo_set_line_width(cr_, width);
  // The platform's dash lengths: in pixels for a cosmetic pen, in widths for a geometric one.
  static const std::vector<double> kDash = {18, 6}, kDot = {3, 3}, kDashDot = {9, 6, 3, 6},
                                   kDashDotDot = {9, 3, 3, 3, 3, 3}, kGeometricDash = {3, 1}, kGeometricDot = {1, 1},
                                   kGeometricDashDot = {3, 1, 1, 1}, kGeometricDashDotDot = {3, 1, 1, 1, 1, 1};
  const std::vector<double>* dashes = nullptr;
  switch (pen.Style) {
    case TPenStyle::psDash: dashes = pen.Geometric ? &kGeometricDash : &kDash; break;
    case TPenStyle::psDot: dashes = pen.Geometric ? &kGeometricDot : &kDot; break;
    case TPenStyle::psDashDot: dashes = pen.Geometric ? &kGeometricDashDot : &kDashDot; break;
    case TPenStyle::psDashDotDot: dashes = pen.Geometric ? &kGeometricDashDotDot : &kDashDotDot; break;
    case TPenStyle::psSolid: case TPenStyle::psClear: break;
  }
  if (dashes) {
    std::vector<double> scaled = *dashes;
    if (pen.Geometric)
      for (double& d : scaled) d *= width;
    cairo_set_dash(cr_, scaled.data(), int(scaled.size()), 0);
  }
  cairo_set_line_cap(cr_, !pen.Geometric || pen.Cap == TPenCap::pcRound ? CAIRO_LINE_CAP_ROUND
                          : pen.Cap == TPenCap::pcSquare                 ? CAIRO_LINE_CAP_SQUARE
                                                                         : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, !pen.Geometric || pen.Join == TPenJoin::pjRound ? CAIRO_LINE_JOIN_ROUND
                           : pen.Join == TPenJoin::pjMiter                 ? CAIRO_LINE_JOIN_MITER
                                                                           : CAIRO_LINE_JOIN_BEVEL);
  SetCairoColor(cr_, pen.Color);
}

void TCairoDC::DrawPath(const TPath& path, bool fill, bool stroke) {
  ApplyClip();
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  ApplyMapping();
  if (fill && !State().Brush.Clear) {
    AddPath(path);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    SetCairoColor(cr_, State().Brush.Color);
    cairo_fill(cr_);
  }
  if (stroke && State().Pen.Style != TPenStyle::psClear) {
    // Pixel centres: an odd-width line on whole coordinates covers whole pixels.
    int width = State().Pen.Geometric ? State().Pen.Width : 1;
    if (width % 2) cairo_translate(cr_, 0.5, 0.5);
    AddPath(path);
    SetPenStroke();
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
}

void TCairoDC::ExtTextOut(int x, int y, const TRect* clip, const std::string& text, const std::vector<int>* advances) {
  SaveDC();
  if (clip) IntersectClipRect(*clip);
  ApplyClip();
  RestoreDC();
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  ApplyMapping();
  cairo_translate(cr_, x, y);
  cairo_rotate(cr_, -State().Font.Escapement * M_PI / 1800);
  if (State().BkMode == TBkMode::bmOpaque) {
    TPoint extent = TextExtent(text);
    SetCairoColor(cr_, State().BkColor);
    cairo_rectangle(cr_, 0, 0, extent.X, extent.Y);
    cairo_fill(cr_);
  }
  SetCairoColor(cr_, State().TextColor);
  cairo_move_to(cr_, 0, 0);
  if (!advances) {
    pango_cairo_show_layout(cr_, TextLayout(text));
  } else {
    PangoLayout* layout = AdvancedLayout(text, *advances);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
  }
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

PangoLayout* TCairoDC::AdvancedLayout(const std::string& text, const std::vector<int>& advances) {
  // Where each character starts; missing advances are the character's own
  // width. Positions stay within kFarthest pixels, far beyond any surface,
  // so that their differences in pango units fit an int.
  constexpr int64_t kFarthest = int64_t{1} << 19;
  std::vector<int> starts(text.size() + 1, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    int64_t advance = i < advances.size() ? advances[i] : TextExtent(text.substr(i, 1)).X;
    starts[i + 1] = int(std::clamp(starts[i] + advance, -kFarthest, kFarthest));
  }
  // One line, as the characters drawn one by one: a control character
  // (a tab, a line break) shows nothing and keeps its place.
  std::string utf8;
  std::vector<size_t> byteChar;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = uint8_t(text[i]) < 0x20 ? ' ' : text[i];
    utf8 += Cp1252ToUtf8(std::string_view(&c, 1));
    byteChar.resize(utf8.size(), i);
  }
  byteChar.push_back(text.size());
  PangoLayout* layout = MakeCairoLayout(TextContext(), State().Font, {}, true);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  SetGlyphAdvances(layout, byteChar, starts);
  return layout;
}

TRect TCairoDC::InkBox(const TPath& path, double width) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  AddPath(path);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (width > 0) {
    cairo_set_line_width(cr_, width);
    cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr_, &x1, &y1, &x2, &y2);
  }
  cairo_new_path(cr_);
  cairo_restore(cr_);
  if (x2 <= x1 || y2 <= y1) return {};
  // Anti-aliasing touches the pixels the box only enters.
  return {int(std::floor(x1)), int(std::floor(y1)), int(std::ceil(x2)), int(std::ceil(y2))};
}

TPath TCairoDC::TextOutline(double x, double y, const std::string& text) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  cairo_move_to(cr_, x, y);
  pango_cairo_layout_path(cr_, TextLayout(text));
  cairo_path_t* copied = cairo_copy_path(cr_);
  cairo_new_path(cr_);
  cairo_restore(cr_);
  TPath outline;
  for (int i = 0; i < copied->num_data; i += copied->data[i].header.length) {
    const cairo_path_data_t* p = &copied->data[i];
    switch (p->header.type) {
      case CAIRO_PATH_MOVE_TO: outline.MoveTo(p[1].point.x, p[1].point.y); break;
      case CAIRO_PATH_LINE_TO: outline.LineTo(p[1].point.x, p[1].point.y); break;
      case CAIRO_PATH_CURVE_TO:
        outline.CurveTo(p[1].point.x, p[1].point.y, p[2].point.x, p[2].point.y, p[3].point.x, p[3].point.y);
        break;
      case CAIRO_PATH_CLOSE_PATH: outline.Close(); break;
    }
  }
  cairo_path_destroy(copied);
  return outline;
}

int TCairoDC::TextAscent() {
  return pango_layout_get_baseline(TextLayout("Wg")) / PANGO_SCALE;
}

std::unique_ptr<TCairoDC> TCairoDC::LoadPng(const std::string& path) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    throw Exception("Cannot read " + path);
  }
  int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  auto dc = std::make_unique<TCairoDC>(width, height);
  cairo_set_source_surface(dc->cr_, picture, 0, 0);
  cairo_paint(dc->cr_);
  cairo_surface_destroy(picture);
  return dc;
}

}  // namespace kuv
