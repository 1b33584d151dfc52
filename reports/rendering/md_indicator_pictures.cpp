#include "reports/rendering/md_indicator_pictures.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "client/ui/draw_helpers.h"
#include "reports/model/md_round.h"

namespace kuv::Reports {

namespace {

constexpr TColor kRed = RGB(255, 0, 0);

// A range of 0 would divide by zero: it counts as 1, so the row still draws.
double Range(double min, double max) { return max - min != 0 ? max - min : 1; }

// A metafile of the size (a zero-sized cell still gets a picture) with its
// canvas, whose pen starts clear.
struct TIndicatorCanvas {
  TIndicatorCanvas(int32_t width, int32_t height) : Picture(std::make_unique<TMetafile>()) {
    Picture->SetSize(std::max(width, 1), std::max(height, 1));
    Canvas = Picture->NewCanvas();
    Canvas->State().Pen.Style = TPenStyle::psClear;
    Canvas->State().Pen.Width = 1;
  }
  void Brush(TColor color) { Canvas->State().Brush = {color, false}; }
  // A wide solid pen draws lines of its width with round ends, as the
  // platform's wide pens do.
  void Pen(TColor color, int width) { Canvas->State().Pen = {color, width, TPenStyle::psSolid, width > 1}; }
  void ClearPen() { Canvas->State().Pen.Style = TPenStyle::psClear; }
  // The canvas is closed before the picture is handed on.
  std::unique_ptr<TMetafile> Close() {
    Canvas.reset();
    return std::move(Picture);
  }
  // The platform draws a rectangle given by any two corners.
  void Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Canvas->Rectangle({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
  }

  std::unique_ptr<TMetafile> Picture;
  std::unique_ptr<TDeviceContext> Canvas;
};

// The colour of a bar: below zero (or, for columns, at zero) it turns reddish.
TColor BarColor(TColor fontColor, bool positive) {
  const TColor color = LightenColor(fontColor, 30);
  return positive ? color : BlendColors(color, kRed, 50);
}

struct TSeriesRange {
  double Min = 0;
  double Max = 0;
};

// From the first point, widened over all; a positive minimum becomes 0.
TSeriesRange RangeOf(const std::vector<double>& values) {
  TSeriesRange range;
  if (values.empty()) return range;
  auto [min, max] = std::minmax_element(values.begin(), values.end());
  range = {*min, *max};
  if (range.Min > 0) range.Min = 0;
  return range;
}

// The measures of one sparkline.
class TSparkline {
 public:
  TSparkline(TIndicatorCanvas& canvas, int32_t width, int32_t height, TColor fontColor, bool line,
             const std::vector<std::vector<double>>& series)
      : c_(canvas), w_(width), h_(height), f_(fontColor), line_(line), series_(series) {
    for (const std::vector<double>& values : series) ranges_.push_back(RangeOf(values));
    if (!ranges_.empty()) {
      global_ = ranges_.front();
      for (const TSeriesRange& range : ranges_) {
        global_.Min = std::min(global_.Min, range.Min);
        global_.Max = std::max(global_.Max, range.Max);
      }
    }
    points_ = series.empty() ? 0 : int32_t(series.front().size());
    x0_ = MDRound(w_ * 0.015);
  }

  void Draw() {
    if (points_ == 0) return;
    if (line_) {
      for (size_t s = 0; s < series_.size(); ++s)
        if (ranges_[s].Max != 0) DrawLine(s, Step(points_ - 1));
    } else {
      DrawColumns();
    }
    if (global_.Min < 0) {
      c_.Pen(LightenColor(f_, 60), c_.Canvas->State().Pen.Width);
      c_.Canvas->MoveTo(MDRound(w_ * 0.985), Zero());
      c_.Canvas->LineTo(x0_, Zero());
    }
  }

 private:
  // The width of the cell's drawing area divided among the places.
  int32_t Step(int32_t places) const { return places > 0 ? MDRound(w_ * 0.97) / places : 0; }
  int32_t Y(double u, const TSeriesRange& range) const {
    return h_ - MDRound((u - range.Min) / Range(range.Min, range.Max) * h_ * 0.9 + h_ * 0.05);
  }
  int32_t Zero() const { return Y(0, global_); }

  // Columns of a point follow each other: the step is shared among the
  // series drawn, so that a point's columns stay within its place.
  void DrawColumns() {
    const int32_t drawn = int32_t(std::count_if(ranges_.begin(), ranges_.end(),
                                                [](const TSeriesRange& range) { return range.Max != 0; }));
    if (drawn == 0) return;
    const int32_t step = Step(points_) / drawn;
    c_.ClearPen();
    int32_t x = x0_;
    for (int32_t p = 0; p < points_; ++p)
      for (size_t s = 0; s < series_.size(); ++s) {
        if (ranges_[s].Max == 0) continue;
        const double u = series_[s][p];
        c_.Brush(BarColor(f_, u > 0));
        c_.Rectangle(x, Y(0, ranges_[s]), x + step, Y(u, ranges_[s]));
        x += step;
      }
  }

  // One series' line over the points, with its areas above and below zero
  // closed at the zero line.
  void DrawLine(size_t s, int32_t step) {
    const TSeriesRange& range = ranges_[s];
    std::vector<TPoint> line, positive, negative;
    int32_t x = x0_;
    for (int32_t p = 0; p < points_; ++p, x += step) {
      const double u = series_[s][p];
      line.push_back({x, Y(u, range)});
      if (p == 0) {
        positive.push_back({x, Y(0, range)});
        negative.push_back({x, Y(0, range)});
      }
      positive.push_back({x, Y(std::max(u, 0.0), range)});
      negative.push_back({x, Y(std::min(u, 0.0), range)});
    }
    x -= step;
    positive.push_back({x, Zero()});
    negative.push_back({x, Zero()});
    c_.Pen(LightenColor(f_, 80), 10);
    c_.Canvas->Polyline(line);
    c_.ClearPen();
    c_.Brush(LightenColor(f_, 70));
    c_.Canvas->Polygon(positive);
    c_.Brush(BlendColors(LightenColor(f_, 70), kRed, 20));
    c_.Canvas->Polygon(negative);
    c_.Pen(LightenColor(f_, 30), 5);
    c_.Canvas->Polyline(line);
  }

  TIndicatorCanvas& c_;
  const int32_t w_, h_;
  const TColor f_;
  const bool line_;
  const std::vector<std::vector<double>>& series_;
  std::vector<TSeriesRange> ranges_;
  TSeriesRange global_;
  int32_t points_ = 0;
  int32_t x0_ = 0;
};

template <class T>
void AppendBytes(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What every indicator picture starts from, bit for bit.
std::string PictureKey(char kind, int32_t width, int32_t height, TColor fontColor) {
  std::string key(1, kind);
  AppendBytes(key, width);
  AppendBytes(key, height);
  AppendBytes(key, fontColor);
  return key;
}

// The inputs of a sparkline, bit for bit.
std::string SparklineKey(int32_t width, int32_t height, TColor fontColor, bool line,
                         const std::vector<std::vector<double>>& series) {
  std::string key = PictureKey('s', width, height, fontColor);
  AppendBytes(key, line);
  for (const std::vector<double>& values : series) {
    AppendBytes(key, values.size());
    key.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  }
  return key;
}

// A picture depends on its inputs alone, and the rows of a table repeat a
// few pictures over and over (the bars of equal lengths, a group's
// sparkline): the pictures drawn are kept by their inputs and shared, up to
// a bound past which the kept ones are dropped and drawn again.
class TPictureCache {
 public:
  explicit TPictureCache(size_t kept) : kept_(kept) {}

  template <class Draw>
  std::shared_ptr<TMetafile> Get(std::string key, Draw draw) {
    std::shared_ptr<TMetafile>& picture = pictures_[std::move(key)];
    if (!picture) {
      if (pictures_.size() > kept_) {
        std::shared_ptr<TMetafile> drawn = draw();
        pictures_.clear();
        return drawn;
      }
      picture = draw();
      // Encoded and hashed once: a page's picture list knows its pictures
      // by their bytes' hash.
      picture->SavedBytesHash();
    }
    return picture;
  }

 private:
  const size_t kept_;
  std::unordered_map<std::string, std::shared_ptr<TMetafile>> pictures_;
};

// A bar is known by its ends in pixels: a table's bars are a few hundred
// at most, and each comes again all over the table (20,000 sales draw 222).
TPictureCache& ProgressPictures() {
  thread_local TPictureCache pictures(512);
  return pictures;
}

// A sparkline comes again only within its group's rows (20,000 sales draw
// 888 apart over 18,000 rows): a few kept give nearly every copy, where
// keeping a thousand held about a megabyte while the pages were laid out.
TPictureCache& SparklinePictures() {
  thread_local TPictureCache pictures(32);
  return pictures;
}

}  // namespace

// The bar is known by the picture's size, its colour and where it starts
// and ends: the values of the rows that share these share the picture.
std::shared_ptr<TMetafile> ProgressPicture(int32_t width, int32_t height, TColor fontColor, double min, double max,
                                           double value) {
  if (min > 0) min = 0;
  const TColor color = BarColor(fontColor, value >= 0);
  const bool bar = max - min != 0;
  auto at = [&](double u) { return MDRound((u - min) / (max - min) * width * 0.95); };
  const int32_t from = bar ? at(0) : 0, to = bar ? at(value) : 0;
  std::string key = PictureKey('p', width, height, color);
  AppendBytes(key, bar);
  AppendBytes(key, from);
  AppendBytes(key, to);
  return ProgressPictures().Get(std::move(key), [&] {
    TIndicatorCanvas c(width, height);
    c.Brush(color);
    if (bar) c.Rectangle(from, MDRound(height * 0.1), to, MDRound(height * 0.9));
    return c.Close();
  });
}

std::shared_ptr<TMetafile> SparklinePicture(int32_t width, int32_t height, TColor fontColor, bool line,
                                            const std::vector<std::vector<double>>& series) {
  return SparklinePictures().Get(SparklineKey(width, height, fontColor, line, series), [&] {
    TIndicatorCanvas c(width, height);
    TSparkline(c, width, height, fontColor, line, series).Draw();
    return c.Close();
  });
}

}  // namespace kuv::Reports
