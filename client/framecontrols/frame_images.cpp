#include "client/framecontrols/frame_images.h"

#include <mutex>

#include "client/ui/paint_manager.h"

namespace kuv {

namespace {

constexpr const char* kFrameImageNames[] = {"FRAME_LOOKUP", "FRAME_EXECUTE",
                                            "FRAME_HINT", "FRAME_CLOSE", "FRAME_CLOSE_BLACK", "FRAME_ADD",
                                            "FRAME_ADD_BLACK"};

struct TSharedFrameImage {
  IntfPtr<IPainterImage> Image;
  int Uses = 0;
};

std::mutex frameImagesLock;
TSharedFrameImage frameImages[std::size(kFrameImageNames)];

TSharedFrameImage& Shared(TFrameImage image) { return frameImages[size_t(image)]; }

}  // namespace

const char* FrameImageName(TFrameImage image) { return kFrameImageNames[size_t(image)]; }

TFrameImageRef::TFrameImageRef(TFrameImage image) : which_(image) {
  std::lock_guard lock(frameImagesLock);
  TSharedFrameImage& shared = Shared(image);
  if (shared.Uses++ == 0) {
    shared.Image = PaintManager().CreatePainterImage();
    if (shared.Image) shared.Image->LoadFromResource(0, FrameImageName(image));
  }
  image_ = shared.Image.get();
}

TFrameImageRef::~TFrameImageRef() {
  std::lock_guard lock(frameImagesLock);
  TSharedFrameImage& shared = Shared(which_);
  if (shared.Uses > 0 && --shared.Uses == 0) shared.Image.reset();
}

int FrameImageUseCount(TFrameImage image) {
  std::lock_guard lock(frameImagesLock);
  return Shared(image).Uses;
}

void ReleaseFrameImages() {
  std::lock_guard lock(frameImagesLock);
  for (TSharedFrameImage& shared : frameImages) shared = {};
}

}  // namespace kuv
