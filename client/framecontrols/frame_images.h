#pragma once
// The images of the frame buttons, of the rowset frames' dock and of the
// compound rowset button, painter images loaded from the
// library's resources by name. Each is made by its first user and freed by
// its last: TFrameImageRef holds one use. Use counts are kept under a lock.
#include <cstdint>

#include "client/ui/painter_interfaces.h"

namespace kuv {

enum class TFrameImage : uint8_t {
  Lookup, Execute, Hint, Close, CloseBlack, Add, AddBlack,
  Button1, Button2, Button3, Button4,  // the rowset dock: prior, next, insert, delete
  Grid
};

// The resource name of an image ("FRAME_LOOKUP" ...).
const char* FrameImageName(TFrameImage image);

class TFrameImageRef {
 public:
  explicit TFrameImageRef(TFrameImage image);
  ~TFrameImageRef();
  TFrameImageRef(const TFrameImageRef&) = delete;
  TFrameImageRef& operator=(const TFrameImageRef&) = delete;

  // The shared image.
  IPainterImage* Get() const { return image_; }

 private:
  TFrameImage which_;
  IPainterImage* image_;
};

// How many users an image has now.
int FrameImageUseCount(TFrameImage image);
// The unit's finalisation: every image is freed, whatever its count.
void ReleaseFrameImages();

}  // namespace kuv
