/*
 * Wraps one picture in a reference-counted object that can be drawn, saved and copied, and keeps a
 * process-wide list of these objects. An image enters the list in its constructor and leaves it in
 * its destructor, so a search by location and name can hand out one that already exists. Creation,
 * release, search and counting share the list's lock. Drawing goes through one helper that
 * brackets the device context's state, while saving and copying convert the picture only when its
 * kind does not suit the target.
 */
#include "client/ui/image.h"

#include <algorithm>

#include "client/ui/fit_rect.h"
#include "client/ui/image_container.h"
#include "client/ui/simple_clipboard.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/text/ansi_case.h"
#include "server/common/objects/istream_stream_adapter.h"

namespace kuv {

namespace {

// LiveImages: recursive, as an image's last release (under the lock)
// removes it from the list in its destructor.
struct TLiveImageList {
  std::recursive_mutex Lock;
  std::vector<TImage*> Images;
};

TLiveImageList& LiveImages() {
  static TLiveImageList* list = new TLiveImageList;  // outlives every image
  return *list;
}

template <class T>
bool IsKind(TGraphic& picture) {
  return dynamic_cast<T*>(&picture) != nullptr;
}

// A new picture of kind T with the look of source.
template <class T>
std::unique_ptr<TGraphic> ConvertedTo(TGraphic& source) {
  auto converted = std::make_unique<T>();
  converted->Assign(source);
  return converted;
}

// The picture a save in format writes: a converted copy, or nullptr for the picture itself.
std::unique_ptr<TGraphic> ConvertedForFormat(TGraphic& picture, int32_t format) {
  // The null result means no copy is needed, so the caller must fall back to the original picture.
  // A bitmap saved in format 1 gives null, while a JPEG in format 1 gives a new bitmap.
  switch (format) {
    case 1: return IsKind<TBitmap>(picture) ? nullptr : ConvertedTo<TBitmap>(picture);
    case 2: return IsKind<TGifImage>(picture) ? nullptr : ConvertedTo<TGifImage>(picture);
    case 3:
      if (IsKind<TJpegImage>(picture)) return nullptr;
      // A GIF goes to JPEG through a bitmap, as the picture pack converts it.
      if (IsKind<TGifImage>(picture)) return ConvertedTo<TJpegImage>(*ConvertedTo<TBitmap>(picture));
      return ConvertedTo<TJpegImage>(picture);
    case 4: return IsKind<TMetafile>(picture) ? nullptr : ConvertedTo<TMetafile>(picture);
    default: return nullptr;
  }
}

}  // namespace

TImage::TImage(std::unique_ptr<TGraphic> picture, std::string name, std::string location)
    : picture_(std::move(picture)), name_(std::move(name)), location_(std::move(location)) {
  TLiveImageList& live = LiveImages();
  // From here other threads can find the image, though its reference count may still be zero;
  // FindLiveImage checks the count for that reason.
  std::lock_guard<std::recursive_mutex> guard(live.Lock);
  live.Images.push_back(this);
}

TImage::~TImage() {
  TLiveImageList& live = LiveImages();
  // When Release drops the last reference this thread already holds the lock, so a non-recursive
  // mutex would deadlock here.
  std::lock_guard<std::recursive_mutex> guard(live.Lock);
  live.Images.erase(std::remove(live.Images.begin(), live.Images.end(), this), live.Images.end());
}

int32_t TImage::Release() {
  // The lock belongs to the list and not to the image, so the guard can still unlock it after
  // COMRelease has destroyed this object.
  std::lock_guard<std::recursive_mutex> guard(LiveImages().Lock);
  return COMRelease();
}

int32_t TImage::DoQueryInterface(const TGUID& iid, void** obj) {
  if (!MatchInterface<IImage>(this, iid, obj)) return TCOMObject::DoQueryInterface(iid, obj);
  AddRef();
  return S_OK;
}

template <class DrawFn>
void TImage::Drawing(TDeviceContext* dc, DrawFn draw) {
  // The state is restored on both ways out, so a draw that throws leaves no changed state behind
  // for the context's next user.
  dc->SaveDC();
  picture_->SetTransparent(transparent_);
  try {
    draw(*dc);
  } catch (...) {
    dc->RestoreDC();
    throw;
  }
  dc->RestoreDC();
}

void TImage::Draw(TDeviceContext* dc, int32_t x, int32_t y) {
  Drawing(dc, [&](TDeviceContext& d) { picture_->Draw(d, {x, y, x + GetWidth(), y + GetHeight()}); });
}

void TImage::StretchDraw(TDeviceContext* dc, int32_t left, int32_t top, int32_t width, int32_t height) {
  Drawing(dc, [&](TDeviceContext& d) { picture_->Draw(d, {left, top, left + width, top + height}); });
}

void TImage::DrawFitted(TDeviceContext* dc, int32_t left, int32_t top, int32_t width, int32_t height) {
  TRect box = FitRect(GetWidth(), GetHeight(), left, top, width, height);
  if (box.Width() <= 0 || box.Height() <= 0) return;
  Drawing(dc, [&](TDeviceContext& d) { picture_->Draw(d, box); });
}

void TImage::DrawPart(TDeviceContext* dc, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                      int32_t destX, int32_t destY) {
  // Cuts the part at the picture's right and bottom edges. With a picture 100 wide, sourceX 80 and
  // width 50 leave 20; the destination uses the same cut size, so the part is never stretched.
  width = std::min(width, GetWidth() - sourceX);
  height = std::min(height, GetHeight() - sourceY);
  if (width <= 0 || height <= 0 || picture_->Empty()) return;
  std::unique_ptr<TCairoDC> whole = picture_->Rasterize();
  Drawing(dc, [&](TDeviceContext& d) {
    d.AlphaBlend(*whole, {sourceX, sourceY, sourceX + width, sourceY + height},
                 {destX, destY, destX + width, destY + height}, 255);
  });
}

void TImage::SaveToStream(IStream* stream, bool compress, bool /*source: the same picture*/, int32_t format) {
  std::unique_ptr<TStream> out = IStreamToStream(IntfPtr<IStream>(stream));
  // Only the container takes the compress flag; the other formats ignore it.
  if (format == 0) {
    WriteImageContainer(*out, *picture_, compress);
    return;
  }
  std::unique_ptr<TGraphic> converted = ConvertedForFormat(*picture_, format);
  (converted ? *converted : *picture_).SaveToStream(*out);
}

void TImage::CopyToClipboard() {
  TSimpleClipboard open;
  TClipboard& clipboard = open.Clipboard();
  // Clearing must come before the picture is set, or it would remove what was just put there.
  clipboard.Clear(open.Owner());
  if (auto* metafile = dynamic_cast<TMetafile*>(picture_.get())) {
    clipboard.SetMetafile(open.Owner(), *metafile);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(picture_.get())) {
    clipboard.SetBitmap(open.Owner(), *bitmap);
  } else {
    TBitmap converted;
    converted.Assign(*picture_);
    clipboard.SetBitmap(open.Owner(), converted);
  }
}

IntfPtr<IImage> NewImage(std::unique_ptr<TGraphic> picture, const std::string& name, const std::string& location) {
  return IntfPtr<IImage>(NewCOMObject<TImage>(std::move(picture), name, location));
}

// Location comes first here but name comes first in NewImage; both are strings, so the compiler
// won't notice a swap.
IntfPtr<IImage> FindLiveImage(const std::string& location, const std::string& name) {
  TLiveImageList& live = LiveImages();
  // Held until the returned pointer has taken its reference, so Release on another thread cannot
  // destroy the image between the count check and that moment.
  std::lock_guard<std::recursive_mutex> guard(live.Lock);
  for (TImage* image : live.Images)
    // An image not yet counted by its maker is not taken: the search's own
    // reference would be the first and could free it.
    if (image->RefCount() > 0 && SameTextAscii(image->Name(), name) && SameTextAscii(image->Location(), location))
      return IntfPtr<IImage>(image);
  return {};
}

int32_t LiveImageCount() {
  TLiveImageList& live = LiveImages();
  std::lock_guard<std::recursive_mutex> guard(live.Lock);
  return static_cast<int32_t>(live.Images.size());
}

}  // namespace kuv
