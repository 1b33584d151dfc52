#pragma once
// TImage: the image manager's picture (IImage). It draws itself on a
// device context, saves itself in a picture format or as an image
// container, and copies itself to the clipboard. Every live image is in
// LiveImages, where loads look for one to share.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/ui/document_interfaces.h"
#include "platform/graphics/graphic.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TImage : public TCOMObject, public IImage {
 public:
  // Name and location are empty for pictures read from a stream or the clipboard.
  TImage(std::unique_ptr<TGraphic> picture, std::string name, std::string location);
  ~TImage() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override { return DoQueryInterface(iid, obj); }
  int32_t AddRef() override { return COMAddRef(); }
  // Under the LiveImages lock, so that a search never takes an image that is going away.
  int32_t Release() override;

  void Draw(TDeviceContext* dc, int32_t x, int32_t y) override;
  void StretchDraw(TDeviceContext* dc, int32_t left, int32_t top, int32_t width, int32_t height) override;
  void DrawFitted(TDeviceContext* dc, int32_t left, int32_t top, int32_t width, int32_t height) override;
  void DrawPart(TDeviceContext* dc, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t destX,
                int32_t destY) override;
  THandle DrawFrame(THandle, HWND, int32_t, int32_t, int32_t, int32_t) override { return 0; }
  void StopAnimation(THandle) override {}
  void BeforeScroll(THandle) override {}
  bool IsAnimated() override { return false; }
  int32_t GetWidth() override { return picture_->Width(); }
  int32_t GetHeight() override { return picture_->Height(); }
  // Format 0: an image container; 1 bitmap, 2 GIF, 3 JPEG, 4 metafile
  // (converted unless the picture is of that kind); others: its own format.
  void SaveToStream(IStream* stream, bool compress, bool source, int32_t format) override;
  void SetTransparent(bool transparent) override { transparent_ = transparent; }
  bool GetTransparent() override { return transparent_; }
  void SetNaturalSize(bool natural) override { natural_ = natural; }
  bool GetNaturalSize() override { return natural_; }
  // Metafiles and bitmaps as they are, other kinds as bitmaps.
  void CopyToClipboard() override;
  void Reserved17() override {}

  const std::string& Name() const { return name_; }
  const std::string& Location() const { return location_; }
  TGraphic& Picture() { return *picture_; }

 protected:
  int32_t DoQueryInterface(const TGUID& iid, void** obj) override;

 private:
  // Saves the context's state, applies the transparency, draws, restores.
  template <class DrawFn>
  void Drawing(TDeviceContext* dc, DrawFn draw);

  // The picture is both the one drawn and the one a save of the source
  // writes: every creator in this system passes one object for both.
  std::unique_ptr<TGraphic> picture_;
  std::string name_;
  std::string location_;
  bool transparent_ = false;
  bool natural_ = false;
};

// A new image, counted once.
IntfPtr<IImage> NewImage(std::unique_ptr<TGraphic> picture, const std::string& name, const std::string& location);

// The first live image whose name and location equal these, ignoring the
// case of ASCII letters; counted, or empty.
IntfPtr<IImage> FindLiveImage(const std::string& location, const std::string& name);
int32_t LiveImageCount();

}  // namespace kuv
