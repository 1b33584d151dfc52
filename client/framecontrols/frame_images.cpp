/*
 * Shares one painter image among all references to the same frame image. The first reference
 * creates and loads it, the last one releases it, and a later one starts over. One mutex guards
 * the table of images and counts; each reference keeps a plain pointer, with its counted use
 * holding the image.
 */
#include "client/framecontrols/frame_images.h"

#include <mutex>

#include "client/framecontrols/frame_image_drawings.h"
#include "client/ui/paint_manager.h"
#include "client/ui/simple_painter.h"

namespace kuv {

namespace {

// The enumerator's value is the index here and in the image table, so the order must match
// TFrameImage.
constexpr const char* kFrameImageNames[] = {"FRAME_LOOKUP", "FRAME_EXECUTE",
                                            "FRAME_HINT", "FRAME_CLOSE", "FRAME_CLOSE_BLACK", "FRAME_ADD",
                                            "FRAME_ADD_BLACK", "FRAME_BUTTON1", "FRAME_BUTTON2",
                                            "FRAME_BUTTON3", "FRAME_BUTTON4", "FRAME_GRID"};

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
    // The simple painters' images draw nothing: that counts as no image.
    if (!shared.Image || dynamic_cast<TSimplePainterImage*>(shared.Image.get()))
      shared.Image = IntfPtr<IPainterImage>(NewCOMObject<TFrameImageDrawing>());
    shared.Image->LoadFromResource(0, FrameImageName(image));
  }
  image_ = shared.Image.get();
}

TFrameImageRef::~TFrameImageRef() {
  std::lock_guard lock(frameImagesLock);
  TSharedFrameImage& shared = Shared(which_);
  // ReleaseFrameImages sets the counts to 0, so a reference destroyed after it must not count down
  // to -1.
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
