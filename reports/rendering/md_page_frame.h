#pragma once
// TMDPageFrame: what the document renderer draws around every page: a
// header with the logo, the custom header line, the report's title, the
// page number, the date and query time and a block listing the run's
// parameters; a footer with the custom footer line. Lengths are inches
// measured from the top-left corner of the header or footer (the canvas
// draws relative to the user margins, whose corner is the header's).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/graphic.h"
#include "reports/rendering/md_frame_settings.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_value.h"

namespace kuv::Reports {

class TMDPreviewEx;

class TMDPageFrame {
 public:
  // The preview is lent.
  explicit TMDPageFrame(TMDPreviewEx& preview) : preview_(preview) {}

  // Loads the logo the settings name (the loader's error propagates) and
  // sets the header and footer heights, which it saves for pages that
  // follow a section break. The canvas then draws in pixels relative to
  // the user margins.
  void Setup();
  // The header height for a header rectangle of that size: the parameter
  // block plus the larger of the logo part and the text part.
  Extended MeasureHeader(Extended width, Extended height);
  // The parameter lines wrapped across the width from (0, top); answers the
  // height used, 0 without parameters.
  Extended DrawParameterBlock(TGmCanvas& canvas, Extended top, Extended width, bool measureOnly);
  // The preview's header and footer drawing routines.
  void DrawHeader(TGmValueRect& area, TGmCanvas& canvas);
  void DrawFooter(TGmValueRect& area, TGmCanvas& canvas);

  TMDFrameSettings Settings;
  TShowOption ShowHeader = TShowOption::soDefault;
  std::unique_ptr<TGraphic> Logo;
  std::string Title;
  // The parameters description: one "name=value" line per parameter.
  std::string Parameters;
  uint32_t QueryTime = 0;  // milliseconds

 private:
  // The logo's box in a header of that width and free height.
  TGmExtPoint LogoBox(Extended width, Extended height) const;
  void DrawText(TGmCanvas& canvas, const std::string& text, Extended x, Extended y);
  void DrawRule(TGmCanvas& canvas, Extended y, Extended width);

  TMDPreviewEx& preview_;
};

}  // namespace kuv::Reports
