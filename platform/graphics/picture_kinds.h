#pragma once
// The picture classes by name, by file extension and by content. Seven
// class names are registered: the six kinds that can be made (TBitmap,
// TMetafile, TIcon, TGifImage, TJpegImage, TPngImage) and TTiffImage, which
// has no kind here. Names compare ignoring case.
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/graphic.h"

namespace kuv {

bool IsGraphicClassRegistered(std::string_view className);
// A new empty picture of the class; nullptr for a name outside the six kinds.
std::unique_ptr<TGraphic> CreateGraphic(std::string_view className);

// The class registered for a file's extension, ignoring case: bmp, ico,
// emf, wmf, gif, jpg, jpeg, png, tif, tiff. Raises "Unknown picture file
// extension (.ext)" for any other.
std::string GraphicClassOfFile(const std::string& path);

// The class a picture's first bytes show ("TJPEGImage" for JPEG, as the
// decoder names it; "TTiffImage" for TIFF); empty when none.
std::string SniffGraphicClass(std::string_view head);

}  // namespace kuv
