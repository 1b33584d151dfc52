#pragma once
// The pictures of a table's indicator cells: a progress bar scaled between
// a group's minimum and maximum, and a sparkline (columns or a line) of a
// row's points. Both are metafiles W x H pixels, drawn at ten times the
// cell's size; every colour derives from the cell's font colour F:
//
//   progress bar   LightenColor(F, 30), mixed half with red below 0; the bar
//                  runs from the zero position to the value, over 95 % of W
//                  and from 10 % to 90 % of H
//   columns        one column per point and series, LightenColor(F, 30),
//                  mixed half with red at 0 or below, no outline
//   line           a wide pale line (LightenColor(F, 80), width 10), the
//                  areas above and below zero (LightenColor(F, 70), and that
//                  mixed 20 % with red), then the line itself
//                  (LightenColor(F, 30), width 5)
//   zero line      LightenColor(F, 60) across the cell when a value is below 0
//
// A series whose maximum is 0 is not drawn; a positive minimum counts as 0,
// so that the bars start at zero. Without points nothing is drawn; a line of
// one point has no step; a vertical range of 0 counts as 1.
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/metafile.h"

namespace kuv::Reports {

// A picture may be shared with the callers that asked with the same inputs:
// it is drawn on, never changed.

// The progress bar of value between min and max (a positive min counts as 0).
std::shared_ptr<TMetafile> ProgressPicture(int32_t width, int32_t height, TColor fontColor, double min, double max,
                                           double value);

// series[s][p] is series s's value in point p; every series has the same
// number of points.
std::shared_ptr<TMetafile> SparklinePicture(int32_t width, int32_t height, TColor fontColor, bool line,
                                            const std::vector<std::vector<double>>& series);

}  // namespace kuv::Reports
