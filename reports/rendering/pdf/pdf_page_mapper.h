#pragma once
// TPdfPageMapper: one page of a page list as PDF drawing. The page draws
// itself into the PDF content context as on any canvas (texts, lines,
// shapes with their Bezier figures, paths, clips, text boxes, header and
// footer), except what a PDF keeps better than the canvas calls: a JPEG
// picture passes through as DCTDecode, a vector picture replays into a
// form XObject, and a hatched brush fills with a tiling pattern.
#include <cstdint>
#include <optional>
#include <string_view>

#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pdf/pdf_content_dc.h"

namespace kuv {

class TGmGraphicObject;
class TMetafile;

// The frame header of a JPEG file, read from its first SOF marker:
//   FF D8                  start of image
//   FF m  length(2)  ...   markers; SOF0 ... SOF15 but C4 (tables), C8, CC:
//                          precision(1) height(2) width(2) components(1)
// Big-endian lengths that count themselves; nullopt when there is no frame
// or a length runs past the bytes.
struct TJpegFrame {
  int32_t Width = 0, Height = 0, Components = 0;
};
std::optional<TJpegFrame> ReadJpegFrame(std::string_view bytes);

class TPdfPageMapper {
 public:
  // The resolution of the page's device pixels: 720 per inch, a tenth of
  // a point, fine enough for print and a multiple of the screen's 96 / 4.
  static constexpr int32_t kPpi = 720;
  // The screen's resolution, at which the platform replays a page: texts
  // and text boxes are laid out on its pixels and scaled to the page's, so
  // that each text lies where the replay draws it.
  static constexpr int32_t kScreenPpi = 96;

  explicit TPdfPageMapper(TPdfContentDC& dc) : dc_(dc) {}
  void DrawPage(TGmPage& page);

 private:
  void DrawObject(TGmBaseObject& object, TCanvas& canvas, const TGmDrawInfo& info);
  void DrawPicture(TGmGraphicObject& object, const TGmDrawInfo& info);
  void DrawOnScreenPixels(TGmBaseObject& object, TCanvas& canvas, const TGmDrawInfo& info);
  void PlayStretched(const TMetafile& metafile, const TRect& rect);

  TPdfContentDC& dc_;
};

}  // namespace kuv
