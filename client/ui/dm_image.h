#pragma once
// TdmImage: a graphic control showing a picture that the image manager
// loads in the background. A FileName of a server, ":" and a file name
// (the ":" at position 3 or later) makes the manager fetch the file from
// that server; otherwise the file is local. Inside the server process the
// control loads nothing. TNotifier is the load notifier it gives the manager.
#include <cstdint>
#include <functional>
#include <string>

#include "client/ui/document_interfaces.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/messages.h"
#include "platform/core/stream.h"

namespace kuv {

class TNotifier;

class TdmImage : public TGraphicControl {
 public:
  TdmImage();
  // Leaves the live list (the manager goes with the last control) and
  // releases the notifier, which stops a running load, and the picture.
  ~TdmImage() override;

  const std::string& FileName() const { return fileName_; }
  // An empty name clears the picture and the running load; any other starts loading.
  void SetFileName(const std::string& fileName);
  const std::string& Location() const { return location_; }
  const std::string& Name() const { return name_; }

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  // Read from the manager when it exists, and set on it.
  uint32_t MaxSize();
  void SetMaxSize(uint32_t maxSize);
  TNotifyEvent OnLoaded;

  // Raise "Não foi possível carregar o gerenciador de imagens glyphvault.dll"
  // when the manager cannot be made.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream, int32_t format);
  void CopyToClipboard();
  void PasteFromClipboard();
  // Shares the other control's picture.
  void Assign(TdmImage& source);

  const IntfPtr<IImage>& Picture() const { return picture_; }
  const std::string& ErrorText() const { return errorText_; }
  bool Loading() const { return loading_; }
  THandle Animation() const { return animation_; }

  // From the notifier, on the main thread.
  void Loaded(IntfPtr<IImage> image);
  void Failed(const std::string& message);

  // Stops the animation of an animated picture (the picture's operation 6).
  void StopAnimation();
  // The animated picture is told its window is about to scroll.
  void BeforeParentScroll();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmImage");
    TGraphicControl::AddClassNames(names);
  }
  void Paint() override;
  void Moved() override;

 private:
  void StartLoading();
  void PaintEmpty(TDeviceContext& dc);
  void PaintError(TDeviceContext& dc);
  void ApplyAutoSize();
  void SubclassParent();

  std::string fileName_, location_, name_;
  bool transparent_ = false, stretch_ = false, autoSize_ = false;
  uint32_t maxSize_ = 0;
  IntfPtr<IImage> picture_;
  IntfPtr<TNotifier> notifier_;
  std::string errorText_;
  bool loading_ = false;
  THandle animation_ = 0;
};

class TNotifier : public TInterfacedObject, public ILoadNotifier {
 public:
  KUV_INTERFACED(TNotifier, ILoadNotifier, INotifier)
  explicit TNotifier(TdmImage* owner) : owner_(owner) {}

  void Detach() { owner_ = nullptr; }

  void Reserved1() override {}
  void Loaded(IInterface* object) override;
  // A fetch error of its own replaces the message.
  void Failed(IString* message, int32_t code) override;
  void GetLoadHandle(IntfPtr<IInterface>& handle) override { handle = handle_; }
  void SetLoadHandle(IInterface* handle) override;
  void Progress(int32_t, int32_t) override {}
  void IsCurrent(const char*, const char*, double, int32_t, bool& current) override { current = true; }
  // With a location: downloads the file from that server into the private
  // temporary folder under the name's base name; without one: the local
  // file when it exists.
  void Fetch(const char* location, const char* name, IString* path, bool& done) override;

 private:
  TdmImage* owner_;
  IntfPtr<IInterface> handle_;
  std::string fetchError_;
};

}  // namespace kuv
