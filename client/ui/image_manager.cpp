/*
 * Gives callers pictures from a stream, the clipboard or a (location, name) pair. Load answers
 * from the disk cache on the caller's thread when it can, and otherwise hands the work to a
 * TLoader whose handle the notifier keeps. The size limit is passed to each loader when it is
 * made, so a later change does not reach a load already started.
 */
#include "client/ui/image_manager.h"

#include <mutex>

#include "client/ui/image.h"
#include "client/ui/image_cache.h"
#include "client/ui/image_container.h"
#include "client/ui/image_file.h"
#include "client/ui/image_loader.h"
#include "client/ui/simple_clipboard.h"
#include "platform/config/registry.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/istream_stream_adapter.h"
#include "server/common/objects/module_class.h"

namespace kuv {

std::string SizeNotSupportedText(int32_t maxSize) {
  // The division drops the remainder: a limit of 1999 bytes is shown as 1 Kb.
  return std::string("Tamanho não suportado ("_w) + std::to_string(static_cast<uint32_t>(maxSize) / 1000) + " Kb)";
}

void TImageManager::LoadFromStream(IStream* stream, IntfPtr<IImage>& image) {
  image = NewImage(ReadImageContainer(IStreamToStream(IntfPtr<IStream>(stream))), "", "");
}

void TImageManager::Load(const char* location, const char* name, ILoadNotifier* notifier) {
  const std::string loc = location ? location : "", file = name ? name : "";
  {
    TRegistry registry;
    IntfPtr<IString> path = StrToIString("");
    if (FindCachedImage(registry, loc, file, path.get())) {
      IntfPtr<IImage> image = NewImage(LoadImageFile(IStringToStr(path.get())), file, loc);
      notifier->Loaded(image.get());
      return;
    }
  }
  // Drops the handle of an earlier load, which stops it.
  notifier->SetLoadHandle(nullptr);
  auto loader = std::make_shared<TLoader>(loc, file, notifier, maxSize_);
  IntfPtr<ILoadHandle> handle(NewCOMObject<TLoaderRef>());
  handle->SetLoader(loader);
  // The notifier gets the handle before the thread starts, because the loader's completion asks
  // the notifier for it and clears it.
  notifier->SetLoadHandle(handle.get());
  loader->Start();
}

void TImageManager::PasteFromClipboard(IntfPtr<IImage>& image) {
  lastError_.clear();
  image.reset();
  std::unique_ptr<TGraphic> picture;
  {
    TSimpleClipboard open;
    TClipboard& clipboard = open.Clipboard();
    if (clipboard.HasFormat(open.Owner(), TClipboardFormat::cfBitmap))
      picture = clipboard.GetBitmap(open.Owner());
    else if (clipboard.HasFormat(open.Owner(), TClipboardFormat::cfMetafile))
      picture = clipboard.GetMetafile(open.Owner());
  }
  if (!picture) return;
  if (maxSize_ > 0) {
    TMemoryStream saved;
    picture->SaveToStream(saved);
    // The limit applies to the saved form of the picture, not to its pixels in memory; a size
    // equal to the limit is accepted.
    if (saved.GetSize() > maxSize_) {
      lastError_ = SizeNotSupportedText(maxSize_);
      return;
    }
  }
  image = NewImage(std::move(picture), "", "");
}

void TImageManager::GetLastError(IntfPtr<IString>& error) { error = StrToIString(lastError_); }

void RegisterImageManager() {
  static std::once_flag once;
  // Repeated calls register the class just once, even from several threads.
  std::call_once(once, [] {
    RegisterModuleClass(kImageManagerClassId, COMClassOf<TImageManager>);
    RegisterClassObject(kImageManagerClassId, COMClassOf<TImageManager>, kImageManagerModule, nullptr);
  });
}

}  // namespace kuv
