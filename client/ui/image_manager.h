#pragma once
// TImageManager: the in-process object through which pictures are loaded
// from streams, picture files, the clipboard and, by (location, name), in
// the background through the disk cache and the caller's load notifier.
#include <string>

#include "client/ui/document_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

// {8181811D-2938-8787-D212-991827356987}
inline constexpr TGUID kImageManagerClassId{0x8181811D, 0x2938, 0x8787, {0xD2, 0x12, 0x99, 0x18, 0x27, 0x35, 0x69, 0x87}};
// The module name under which image controls ask for the manager.
inline constexpr const char* kImageManagerModule = "glyphvault";

class TImageManager : public TCOMObject, public IImageManager {
  KUV_COM_INTERFACES(TCOMObject, IImageManager)
 public:
  explicit TImageManager(IInterface* controller = nullptr) : TCOMObject(controller) {}

  // Reads a container or a plain picture; errors are raised to the caller.
  void LoadFromStream(IStream* stream, IntfPtr<IImage>& image) override;
  int32_t Reserved2() override { return 0; }
  // A cache hit calls Loaded at once; otherwise a loader thread runs.
  void Load(const char* location, const char* name, ILoadNotifier* notifier) override;
  void Reserved4(IntfPtr<IInterface>& out) override { out.reset(); }
  // The clipboard's bitmap, else its metafile; none when MaxSize refuses
  // it (LastError says why) or the clipboard holds neither.
  void PasteFromClipboard(IntfPtr<IImage>& image) override;
  void SetMaxSize(int32_t size) override { maxSize_ = size; }
  int32_t GetMaxSize() override { return maxSize_; }
  void GetLastError(IntfPtr<IString>& error) override;

 protected:
  void Initialize() override { maxSize_ = 0; }

 private:
  int32_t maxSize_ = 0;  // bytes; 0: no limit
  std::string lastError_;
};

// Registers the manager's class under this module's path and under
// kImageManagerModule (once; the library's start calls it).
void RegisterImageManager();

// "Tamanho não suportado (" + maxSize div 1000 + " Kb)".
std::string SizeNotSupportedText(int32_t maxSize);

}  // namespace kuv
