#pragma once
// Sample pictures of the toolkit's drawing, written by the gallery and
// compared with reference pictures by the tests. Each control family draws
// its samples beside its code, in its own library (named below).
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/device_context.h"

namespace kuv {

struct TGallerySample {
  std::string Name;  // the PNG's file name without extension
  int Width;
  int Height;
  std::function<void(TDeviceContext&)> Draw;
};

// The drawing helpers, the default painter, controls, panels and formatted text (kuv_ui).
const std::vector<TGallerySample>& GallerySamples();
std::vector<TGallerySample> LinkBarSamples();   // kuv_links
std::vector<TGallerySample> PagerSamples();     // kuv_pager
std::vector<TGallerySample> CalendarSamples();  // kuv_date_edit
std::vector<TGallerySample> DropDownSamples();  // kuv_drop_down
std::vector<TGallerySample> GridSamples();      // kuv_pal_grid
std::vector<TGallerySample> PaletteSamples();   // kuv_pal_grid
std::vector<TGallerySample> DBGridSamples();    // kuv_grids
std::vector<TGallerySample> DBGridPanelSamples();  // kuv_grids
std::vector<TGallerySample> ImageSamples();     // kuv_images
std::vector<TGallerySample> CubeGridSamples();  // kuv_cube_grid
// The sales analysis form and the customer registration wizard over the
// parameters of the sample transactions, whose definitions a host in the
// process reads from the sample interface library (kuv_methodframe).
std::vector<TGallerySample> FrameSamples(const std::string& server);
// A dashboard with its header band, prompt frame and header item, over the
// sample universe under the working folder (kuv_dash_items).
std::vector<TGallerySample> DashboardSamples();
// The matrix, KPI table, matrix chart (modes 1 and 3), matrix list and
// matrix title items over sample sales rows (kuv_dash_items).
std::vector<TGallerySample> MatrixItemSamples();

}  // namespace kuv
