#pragma once
// A buffered control that owns a background picture: the controls placed on
// it copy the piece behind them (IBackgroundOwner), so translucent children
// show it. With a fixed render size and no desktop composition the picture
// is kept in a cached bitmap; otherwise it is rendered on every request.
#include <memory>

#include "client/ui/buffered_win_control.h"
#include "client/ui/painter_interfaces.h"

namespace kuv {

class TBackground : public TBufferedWinControl, public IBackgroundOwner {
 public:
  TBackground() = default;

  // The control tree owns the control: references do not count.
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // Draws the background on the render canvas; empty here.
  virtual void PaintBackground() {}
  // Points the render canvas at dc for PaintBackground, even when it raises.
  virtual void RenderBackground(TDeviceContext& dc, int width, int height);
  TCanvas& RenderCanvas() { return renderCanvas_; }
  void CopyBackground(TDeviceContext* dc, const TRect& rect) override;
  // Only with composition off and a fixed render width or height.
  bool UsesCache() override;
  bool IsTranslucent() override { return true; }

  // 0: the client width or height.
  void SetRenderSize(int width, int height);
  void SetRerenderOnSize(bool on) { rerenderOnSize_ = on; }
  bool Dirty() const { return dirty_; }
  void UpdateCache(bool force);
  void Invalidate() override;

 protected:
  // Window painting copies the background of the client area.
  void PaintWindow(TDeviceContext& dc) override;
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TBackground");
    TBufferedWinControl::AddClassNames(names);
  }
  // The size the picture is rendered at while PaintBackground runs.
  TPoint RenderSize() const;
  void BoundsChanged() override;
  // A translucent background follows what lies below it and passes the move
  // on to its child windows.
  void Moved() override;
  void WndProc(TMessage& message) override;

 private:
  std::unique_ptr<TCairoDC> cache_;
  TCanvas renderCanvas_;
  bool dirty_ = true;
  int renderWidth_ = 0;
  int renderHeight_ = 0;
  bool rerenderOnSize_ = false;
  TPoint lastSize_;
};

}  // namespace kuv
