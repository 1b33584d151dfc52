/*
 * Renders a window's update rectangle into a bitmap and copies it over in one step, between
 * BeginPaint and EndPaint. The paint function keeps using window coordinates, because the bitmap's
 * origin is shifted for it.
 */
#include "platform/controls/off_screen_paint.h"

#include <memory>

#include "platform/graphics/device_context.h"

namespace kuv {

namespace {

void PaintUpdateInto(TDeviceContext& bitmap, TDeviceContext& target, const TRect& update,
                     const std::function<void(TDeviceContext&)>& paint) {
  bitmap.SaveDC();
  // With an update rectangle at (10, 4), window point (12, 5) lands on bitmap pixel (2, 1).
  bitmap.State().Origin = {-update.Left, -update.Top};
  bitmap.State().Clipped = false;
  bitmap.IntersectClipRect(update);
  try {
    paint(bitmap);
  } catch (...) {
    bitmap.RestoreDC();
    throw;
  }
  bitmap.RestoreDC();
  target.CopyRect(bitmap, {0, 0, update.Width(), update.Height()}, {update.Left, update.Top});
}

}  // namespace

void PaintOffScreen(TWinControl& window, TDeviceContext* bitmap, const std::function<void(TDeviceContext&)>& paint) {
  TPaintStruct ps;
  try {
    if (TDeviceContext* target = window.BeginPaint(ps)) {
      const TRect& update = ps.Paint;
      std::unique_ptr<TDeviceContext> own;
      if (!bitmap) bitmap = (own = target->CreateCompatibleBitmap(update.Width(), update.Height())).get();
      if (bitmap) PaintUpdateInto(*bitmap, *target, update, paint);
      else paint(*target);
    }
  } catch (...) {
    // The paint cycle is ended on failure too, before the exception goes on.
    window.EndPaint(ps);
    throw;
  }
  window.EndPaint(ps);
}

}  // namespace kuv
