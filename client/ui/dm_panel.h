#pragma once
// Styled panels: the look is chosen by a named style and drawn by the
// painter the paint manager finds for the panel, so that a style library can
// restyle every panel without code changes; TPanelPainter draws the styles
// when there is none. A panel owns a background for the controls on it.
#include <string>

#include "client/ui/background.h"
#include "server/common/objects/com_string.h"

namespace kuv {

// In this order.
enum class TdmPanelStyle : uint8_t {
  psNone, psContent, psHeader, psFooter, psBackground, psGridBackground, psTransparent, psMenu, psWindow
};

// "psNone", "psContent", ...: the part name painters receive.
const char* PanelStyleName(TdmPanelStyle style);

// Tells style libraries what kind of panel they paint.
struct IPanelStyle : IInterface {
  static constexpr TGUID IID{0xD73E51B0, 0x86A2, 0x490A, {0xB4, 0x1E, 0x09, 0x1E, 0x71, 0xB6, 0x1B, 0xD0}};
  virtual void GetStyle(IntfPtr<IString>& style) = 0;
};

class TdmCustomPanel : public TBackground, public ITextControl, public IPanelStyle {
 public:
  static constexpr int kCaptionHeight = 20;
  // Presses on a header less than this far below its top are clicks.
  static constexpr int kHeaderClickHeight = 25;

  TdmCustomPanel();

  int32_t QueryInterface(const TGUID& iid, void** obj) override { return TBackground::QueryInterface(iid, obj); }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  TdmPanelStyle Style() const { return style_; }
  void SetStyle(TdmPanelStyle style);
  bool AutoStyle() const { return autoStyle_; }
  void SetAutoStyle(bool autoStyle);
  bool ShowCaption() const { return showCaption_; }
  virtual void SetShowCaption(bool show);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  void RenderBackground(TDeviceContext& dc, int width, int height) override;
  // What the painter answers to "istranslucent".
  bool IsTranslucent() override;

  // The painter's text: the caption while it is shown.
  void GetText(IntfPtr<IString>& text) override { text = StrToIString(showCaption_ ? caption_ : std::string()); }
  int32_t GetAlignment() override { return 0; }
  void GetStyle(IntfPtr<IString>& style) override { style = StrToIString(PanelStyleName(style_)); }

  // The panel's painter: the registered one, else a new TPanelPainter.
  IntfPtr<IPainter> Painter();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmCustomPanel");
    TBackground::AddClassNames(names);
  }
  // Shrunk by the painter's "margins", whose top starts at the caption band.
  void AdjustClientRect(TRect& rect) override;
  // Takes the render size from the painter's "renderdims" first.
  void BoundsChanged() override;
  void Moved() override;
  // A press on a header's top band fires OnClick.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  // After SetCaption stored a new caption, for panels others show by it.
  virtual void CaptionChanged() {}

 private:
  // Repaints when the window exists.
  void Changed();

  TdmPanelStyle style_ = TdmPanelStyle::psContent;
  bool autoStyle_ = false;
  bool showCaption_ = false;
  std::string caption_;
};

class TdmPanel : public TdmCustomPanel {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TdmPanel");
    TdmCustomPanel::AddClassNames(names);
  }
};

}  // namespace kuv
