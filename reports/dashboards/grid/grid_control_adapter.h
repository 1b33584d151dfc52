#pragma once
// TGridControlAdapter: shows a windowless grid part to the control painter
// as a control (IControlStates, IControl: forwarded to a control adapter of
// the part) and as the one cell being painted (IPainterCell). Callers fill
// the cell's values, then paint a part of the painter at Rect.
#include <cstdint>
#include <string>

#include "client/ui/painter_interfaces.h"
#include "platform/graphics/canvas.h"
#include "reports/dashboards/grid/font_adapter.h"
#include "reports/dashboards/grid/painter_cell.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

class TScrollableGraphicControl;

class TGridControlAdapter : public TInterfacedObject, public IControlStates, public IControl, public IPainterCell {
 public:
  static constexpr TColor kStartColour = 0xFF00FF;  // magenta: RGB(255, 0, 255)

  TGridControlAdapter(TScrollableGraphicControl* control, IntfPtr<IPainter> painter);
  KUV_INTERFACED(TGridControlAdapter, IControlStates, IControl, IPainterCell)

  // IControlStates
  bool GetDeterminate() override { return control_adapter_->GetDeterminate(); }
  bool GetEnabled() override { return control_adapter_->GetEnabled(); }
  bool GetFocused() override { return control_adapter_->GetFocused(); }
  bool GetDown() override { return control_adapter_->GetDown(); }
  // IControl
  void GetParent(IntfPtr<IControl>& parent) override { control_adapter_->GetParent(parent); }
  int32_t GetControlCount() override { return control_adapter_->GetControlCount(); }
  void GetControl(int32_t index, IntfPtr<IControl>& control) override { control_adapter_->GetControl(index, control); }
  void GetClientRect(TRect& rect) override { control_adapter_->GetClientRect(rect); }
  void GetScreenClientRect(TRect& rect) override { control_adapter_->GetScreenClientRect(rect); }
  TAlign GetAlign() override { return control_adapter_->GetAlign(); }
  // IPainterCell
  void GetFont(IntfPtr<IFontData>& font) override { font = new TFontAdapter(font_); }
  int32_t GetCellStyle() override { return CellStyle; }
  bool GetNoText() override { return NoText; }
  int32_t GetKind() override { return Kind; }
  int32_t GetState() override { return State; }
  int32_t GetLevel() override { return Level; }
  int32_t GetIndex() override { return Index; }
  void GetRect(TRect& rect) override { rect = Rect; }
  void GetText(IntfPtr<IString>& text) override { text = StrToIString(Text); }
  TColor GetColour() override { return Colour; }
  TColor GetNoneColour() override { return clNone; }
  TColor GetColour2() override { return Colour2; }
  int32_t GetReserved() override { return 0; }

  TScrollableGraphicControl* Control() const { return control_; }
  IPainter* Painter() const { return painter_.get(); }
  const TCanvasFont* Font() const { return font_; }
  void SetFont(const TCanvasFont* font);
  void IncludeState(int32_t bits) { State |= bits; }
  void ExcludeState(int32_t bits) { State &= ~bits; }
  void ClearState() { State = 0; }

  // Paint the painter's part "cell", "group" or "dropbutton" at Rect.
  void PaintCellPart() { PaintPart("cell"); }
  void PaintGroupPart() { PaintPart("group"); }
  void PaintDropButton() { PaintPart("dropbutton"); }

  // The values of the cell being painted.
  TCanvas* Canvas = nullptr;
  uint8_t CellStyle = 0;
  bool NoText = false;
  uint8_t Kind = 0;
  int32_t State = 0;
  int32_t Level = 0;
  int32_t Index = 0;
  TRect Rect;
  std::string Text;
  TColor Colour = kStartColour;
  TColor Colour2 = 0;

 private:
  void PaintPart(const char* part);

  TScrollableGraphicControl* control_;
  IntfPtr<IPainter> painter_;
  IntfPtr<TControlAdapter> control_adapter_;
  const TCanvasFont* font_ = nullptr;
};

}  // namespace kuv
