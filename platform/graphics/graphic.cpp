/*
 * Keeps a picture in two forms, pixels and encoded bytes, and makes either from the other when it
 * is asked for. Loading fills both, going dormant drops the pixels, and setting pixels drops the
 * bytes, so the two never describe different pictures.
 */
#include "platform/graphics/graphic.h"

#include "platform/core/exception.h"
#include "platform/core/stream_rest.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

void CheckPictureSize(int64_t width, int64_t height) {
  // Each side is bounded first, so the product stays within 2^48 and cannot overflow.
  if (width < 1 || height < 1 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
      width * height > kMaxPicturePixels)
    throw Exception("Invalid image size (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

std::unique_ptr<TCairoDC> NewPictureRaster(int64_t width, int64_t height) {
  CheckPictureSize(width, height);
  return std::make_unique<TCairoDC>(static_cast<int>(width), static_cast<int>(height), true);
}

int TRasterGraphic::Width() const { return pixels_ ? pixels_->Width() : dormantSize_.X; }
int TRasterGraphic::Height() const { return pixels_ ? pixels_->Height() : dormantSize_.Y; }

void TRasterGraphic::LoadFromStream(TStream& stream) { LoadFromBytes(ReadRestOfStream(stream)); }

void TRasterGraphic::LoadFromBytes(std::string bytes) {
  // Decoding comes before any member changes: when it raises, the old picture stays.
  pixels_ = Decode(bytes);
  encoded_ = std::move(bytes);
  dormant_ = false;
  ++version_;
}

void TRasterGraphic::LoadDormant(std::string bytes) {
  std::optional<TPoint> size = HeaderSize(bytes);
  if (!size) return LoadFromBytes(std::move(bytes));
  pixels_.reset();
  encoded_ = std::move(bytes);
  dormant_ = true;
  dormantSize_ = *size;
  ++version_;
}

void TRasterGraphic::Dormant() {
  if (!pixels_) return;
  if (encoded_.empty()) encoded_ = Encode(*pixels_);
  // The size is kept before the pixels go, so that Width and Height answer without decoding.
  dormantSize_ = {pixels_->Width(), pixels_->Height()};
  pixels_.reset();
  dormant_ = true;
}

TCairoDC* TRasterGraphic::Pixels() {
  if (dormant_) {
    // If this raises, the picture is still dormant and the next call tries again. The version
    // stays, as the picture has not changed.
    pixels_ = Decode(encoded_);
    dormant_ = false;
  }
  return pixels_.get();
}

void TRasterGraphic::SaveToStream(TStream& stream) {
  if (encoded_.empty()) {
    if (!pixels_) return;
    encoded_ = Encode(*pixels_);
  }
  stream.WriteBuffer(encoded_.data(), static_cast<int64_t>(encoded_.size()));
}

void TRasterGraphic::SetPixels(std::unique_ptr<TCairoDC> pixels) {
  pixels_ = std::move(pixels);
  encoded_.clear();
  dormant_ = false;
  dormantSize_ = {};
  ++version_;
}

// The copy is finished before the old pixels are replaced, so a picture can be assigned to itself.
void TRasterGraphic::Assign(TGraphic& source) { SetPixels(source.Empty() ? nullptr : source.Rasterize()); }

std::unique_ptr<TCairoDC> TRasterGraphic::Rasterize() {
  auto copy = NewPictureRaster(Width(), Height());
  copy->CopyRect(*Pixels(), {0, 0, Width(), Height()}, {0, 0});
  return copy;
}

void TRasterGraphic::Draw(TDeviceContext& dc, const TRect& dest) {
  // This call also decodes a dormant picture, which Shown needs because it dereferences the
  // pixels.
  if (!Pixels()) return;
  dc.AlphaBlend(Shown(), {0, 0, Width(), Height()}, dest, 255);
}

}  // namespace kuv
