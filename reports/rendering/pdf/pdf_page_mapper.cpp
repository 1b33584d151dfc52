/*
 * Sends a page's objects to a PDF content context, each by the route that suits it. DrawPage gives
 * the page a callback, through which objects reach DrawObject. That passes pictures to DrawPicture
 * and text objects to DrawOnScreenPixels, and lets the rest draw themselves. The routes share dc_,
 * so mapping and hatch changes are undone before the next object. ReadJpegFrame decides whether a
 * JPEG can go into the file as it stands.
 */
#include "reports/rendering/pdf/pdf_page_mapper.h"

#include "platform/core/stream.h"
#include "platform/graphics/metafile.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv {

std::optional<TJpegFrame> ReadJpegFrame(std::string_view bytes) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byte(at) != 0xFF) return std::nullopt;
    const unsigned char marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const size_t length = size_t(byte(at + 2)) << 8 | byte(at + 3);
    // The length counts its own two bytes, so less than 2 is malformed. The bound also keeps the
    // reads below inside the bytes.
    if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Eight bytes reach exactly to the component count at at + 9, the last one read.
      if (length < 8) return std::nullopt;
      TJpegFrame f;
      f.Height = int32_t(byte(at + 5)) << 8 | byte(at + 6);
      f.Width = int32_t(byte(at + 7)) << 8 | byte(at + 8);
      f.Components = byte(at + 9);
      if (f.Width == 0 || f.Height == 0 || (f.Components != 1 && f.Components != 3 && f.Components != 4))
        return std::nullopt;
      return f;
    }
    // Steps over the marker's two bytes and the segment: from 2, a length of 16 leads to 20.
    at += 2 + length;
  }
  return std::nullopt;
}

void TPdfPageMapper::PlayStretched(const TMetafile& metafile, const TRect& rect) {
  // The records replay as drawing, not as a raster: the picture's units
  // are mapped onto the rectangle.
  dc_.SaveDC();
  dc_.SetMapMode(MM_ANISOTROPIC);
  dc_.SetWindowOrgEx(0, 0);
  // A picture 200 units wide on a rectangle 1000 wide starting at 300 puts x = 50 at 300 + 250 =
  // 550.
  dc_.SetWindowExtEx(metafile.Width(), metafile.Height());
  dc_.SetViewportOrgEx(rect.Left, rect.Top);
  dc_.SetViewportExtEx(rect.Width(), rect.Height());
  metafile.Play(dc_);
  dc_.RestoreDC();
}

void TPdfPageMapper::DrawPage(TGmPage& page) {
  TCanvas canvas(&dc_);
  page.DrawPage(canvas, kPpi, kPpi,
                [this](TGmBaseObject& object, TCanvas& on, const TGmDrawInfo& info) { DrawObject(object, on, info); });
}

void TPdfPageMapper::DrawObject(TGmBaseObject& object, TCanvas& canvas, const TGmDrawInfo& info) {
  if (auto* picture = dynamic_cast<TGmGraphicObject*>(&object)) return DrawPicture(*picture, info);
  auto* solid = dynamic_cast<TGmSolidShape*>(&object);
  // Style 0, for no brush or no colour, falls under the threshold below and so means no hatch.
  const uint8_t style = solid && solid->Brush() && solid->Brush()->Color != clNone ? solid->Brush()->Style : 0;
  // The class library's hatch styles follow solid (0) and clear (1).
  dc_.SetHatch(style >= 2 ? style : 0);
  if (dynamic_cast<TGmBaseTextObject*>(&object)) DrawOnScreenPixels(object, canvas, info);
  else object.DrawObject(canvas, info);
  // The hatch is context state: left set, it would carry over to the next object's fills.
  dc_.SetHatch(0);
}

void TPdfPageMapper::DrawOnScreenPixels(TGmBaseObject& object, TCanvas& canvas, const TGmDrawInfo& info) {
  dc_.SaveDC();
  dc_.SetMapMode(MM_ANISOTROPIC);
  dc_.SetWindowOrgEx(0, 0);
  // 96 units span info.PpiX device pixels: at 720 a screen pixel is 7.5 of them, and x = 10 lands
  // on 75.
  dc_.SetWindowExtEx(kScreenPpi, kScreenPpi);
  dc_.SetViewportOrgEx(0, 0);
  dc_.SetViewportExtEx(info.PpiX, info.PpiY);
  TGmDrawInfo screen = info;
  // The object must lay itself out at 96 as well, or the mapping would enlarge sizes already
  // computed for the page.
  screen.PpiX = screen.PpiY = kScreenPpi;
  object.DrawObject(canvas, screen);
  dc_.RestoreDC();
}

void TPdfPageMapper::DrawPicture(TGmGraphicObject& object, const TGmDrawInfo& info) {
  TGraphic* graphic = object.Graphic();
  if (!graphic || graphic->Empty()) return;
  const TRect rect = object.DeviceRect(info.PpiX, info.PpiY);
  const std::string_view kind = graphic->ClassName();
  if (kind == "TJpegImage") {
    TMemoryStream bytes;
    graphic->SaveToStream(bytes);
    const std::string file = bytes.ToString();
    // Without a usable frame header the JPEG falls through to the ordinary Draw below.
    if (auto frame = ReadJpegFrame(file))
      return dc_.DrawJpeg(file, frame->Width, frame->Height, frame->Components, rect);
  }
  if (auto* metafile = dynamic_cast<TMetafile*>(graphic))
    return dc_.DrawForm(rect, [&] { PlayStretched(*metafile, rect); });
  graphic->Draw(dc_, rect);
}

}  // namespace kuv
