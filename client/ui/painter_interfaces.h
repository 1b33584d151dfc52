#pragma once
// The interfaces through which controls are painted by painters: the painter
// and its images, the style library's paint manager, the owner of a
// background picture, and the data objects that tell a painter a control's
// state. Operations are in slot order.
#include <cstdint>

#include "platform/controls/control_interfaces.h"
#include "platform/graphics/device_context.h"
#include "server/common/objects/com_string.h"

namespace kuv {

struct IPainter : IInterface {
  static constexpr TGUID IID{0xED1DEA11, 0x261F, 0x4154, {0x90, 0xF9, 0xC5, 0xCC, 0xA8, 0x7E, 0x63, 0x77}};
  // data: a painter-data object or nullptr.
  virtual void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) = 0;
  // Fills rect for the part ("margins", "renderdims", "button", "link"); a
  // painter that knows nothing of the part leaves it unchanged. dc may be nullptr.
  virtual void Measure(IControl* control, TDeviceContext* dc, IInterface* data, TRect& rect, const char* part) = 0;
  // A named question, e.g. "istranslucent".
  virtual bool Query(IControl* control, const char* name) = 0;
};

struct IPainterImage : IInterface {
  static constexpr TGUID IID{0x465F43FC, 0x0304, 0x4747, {0xB5, 0x3D, 0x7D, 0x26, 0x35, 0x0B, 0x00, 0x4B}};
  virtual void LoadFromResource(uintptr_t instance, const char* resourceName) = 0;
  virtual void Draw(TDeviceContext* dc, const TRect& rect) = 0;
};

struct IPaintManager : IInterface {
  static constexpr TGUID IID{0x4D396134, 0x0FC9, 0x4EF9, {0x80, 0x57, 0xF7, 0x9A, 0x10, 0x59, 0x33, 0x8F}};
  virtual void CreatePainterImage(IntfPtr<IPainterImage>& image) = 0;
  virtual void FindPainter(const char* name, IntfPtr<IPainter>& painter) = 0;
};

struct IBackgroundOwner : IInterface {
  static constexpr TGUID IID{0xD3EFBB00, 0x214F, 0x4F00, {0x87, 0x59, 0xD7, 0x5B, 0x95, 0x4D, 0x69, 0xA7}};
  // Paints the owner's picture of rect (owner client coordinates) at the dc's origin.
  virtual void CopyBackground(TDeviceContext* dc, const TRect& rect) = 0;
  virtual bool UsesCache() = 0;
  virtual bool IsTranslucent() = 0;
};

struct ITextControl : IInterface {
  static constexpr TGUID IID{0x420F8572, 0x11E2, 0x4C5E, {0xB5, 0x4B, 0xFB, 0x4A, 0x64, 0x07, 0x13, 0x59}};
  virtual void GetText(IntfPtr<IString>& text) = 0;
  virtual int32_t GetAlignment() = 0;  // 0 left, 1 right, 2 centre
};

struct IExpandableControl : IInterface {
  static constexpr TGUID IID{0xCAE81E4F, 0x1CC9, 0x46DC, {0x83, 0x32, 0x5C, 0xD6, 0x2B, 0xD1, 0x9D, 0xF4}};
  virtual bool GetExpanded() = 0;
  virtual bool GetExpandable() = 0;
};

struct ICheckBoxState : IInterface {
  static constexpr TGUID IID{0x559DDEEA, 0x4112, 0x462C, {0x86, 0x5F, 0x46, 0x56, 0x87, 0xAC, 0xC8, 0x50}};
  virtual int32_t GetOption2() = 0;
  virtual int32_t GetState() = 0;  // 0 unchecked, 1 checked, 2 grayed
  virtual int32_t GetOption1() = 0;
};

struct ICheckBoxData : IInterface {
  static constexpr TGUID IID{0x9B9FDC69, 0x7AB9, 0x479F, {0xB3, 0x2C, 0x93, 0x43, 0x03, 0x8A, 0x2F, 0xC4}};
  virtual bool GetLabelless() = 0;
};

// The font a painter draws a control's text with (link bars, grids).
struct IFontData : IInterface {
  static constexpr TGUID IID{0x64A78795, 0xC5B3, 0x460F, {0x88, 0x6B, 0x09, 0xD7, 0x9D, 0x69, 0x56, 0x75}};
  virtual void GetName(IntfPtr<IString>& name) = 0;
  virtual int32_t GetSize() = 0;   // points
  virtual int32_t GetStyle() = 0;  // set of fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8
  virtual TColor GetColour() = 0;
};

}  // namespace kuv
