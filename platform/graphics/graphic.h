#pragma once
// TGraphic: a picture of the component library's kinds (bitmap, icon,
// metafile, GIF, JPEG, PNG). A picture read from a stream keeps the bytes it
// was read from and writes them back unchanged; a picture assigned from
// another one is encoded anew when it is saved.
#include <memory>
#include <optional>
#include <string>

#include "platform/controls/rect.h"
#include "platform/core/stream.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

// The most pixels (width x height) a picture may have: 64 MB of 32-bit pixels.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 24;

// Raises "Invalid image size (W x H)" for sizes below 1 or above kMaxPicturePixels.
void CheckPictureSize(int64_t width, int64_t height);
// A raster of width x height (checked first), every pixel at alpha 0.
std::unique_ptr<TCairoDC> NewPictureRaster(int64_t width, int64_t height);

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  // The component library's class name: "TBitmap", "TJpegImage" ...
  virtual const char* ClassName() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // Reads the picture from the stream's position to its end.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Writes the picture in its own format.
  virtual void SaveToStream(TStream& stream) = 0;
  // Draws the picture stretched into dest.
  virtual void Draw(TDeviceContext& dc, const TRect& dest) = 0;
  // Takes the look of source (its pixels, or its drawing for a metafile).
  virtual void Assign(TGraphic& source) = 0;
  // A new raster of the picture's size with the picture drawn in it.
  virtual std::unique_ptr<TCairoDC> Rasterize() = 0;

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }

 private:
  bool transparent_ = false;
};

// A picture kept as pixels: decoded when read, encoded when saved unless it
// still has the bytes it was read from. A dormant picture keeps only its
// bytes and decodes them when its pixels are first needed.
class TRasterGraphic : public TGraphic {
 public:
  int Width() const override;
  int Height() const override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void Draw(TDeviceContext& dc, const TRect& dest) override;
  void Assign(TGraphic& source) override;
  std::unique_ptr<TCairoDC> Rasterize() override;

  // The pixels (nullptr while empty), decoded first when dormant.
  TCairoDC* Pixels();
  void SetPixels(std::unique_ptr<TCairoDC> pixels);
  const std::string& EncodedBytes() const { return encoded_; }
  // Counts the changes of the pixels, for copies made from them.
  uint64_t PixelsVersion() const { return version_; }
  // Reads the picture from bytes of its format (and keeps them).
  void LoadFromBytes(std::string bytes);
  // Reads the picture dormant: the bytes' header is checked now, the pixels
  // are decoded when first needed. A kind that cannot tell its size from
  // the header decodes at once.
  void LoadDormant(std::string bytes);
  // Keeps the picture as its bytes (encoded now when it has none) and
  // drops the pixels until they are next needed.
  void Dormant();
  bool IsDormant() const { return dormant_; }

 protected:
  virtual std::unique_ptr<TCairoDC> Decode(const std::string& bytes) = 0;
  // The size the bytes' header gives, raising on whatever Decode would
  // refuse; nullopt when the kind must decode to know.
  virtual std::optional<TPoint> HeaderSize(const std::string&) { return std::nullopt; }
  virtual std::string Encode(TCairoDC& pixels) = 0;
  // The raster that Draw shows (a bitmap masks its transparent colour).
  virtual TCairoDC& Shown() { return *pixels_; }

 private:
  std::unique_ptr<TCairoDC> pixels_;
  std::string encoded_;
  uint64_t version_ = 0;
  bool dormant_ = false;
  TPoint dormantSize_;
};

}  // namespace kuv
