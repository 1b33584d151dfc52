#pragma once
// What a painter learns of the link it paints or measures: TLinkData, one
// per bar, pointed at that link, answers the selector and link painter data,
// the text interface and the bar's font. Operations are in slot order.
#include "client/ui/painter_interfaces.h"

namespace kuv {

class TCustomLinkList;
class TLink;

struct ISelectorPainterData : IInterface {
  static constexpr TGUID IID{0x2A9F89CE, 0xCD7A, 0x4CB6, {0x9A, 0x2C, 0xB1, 0xD0, 0x92, 0x45, 0x5D, 0x39}};
  virtual bool IsPressed() = 0;
  virtual bool IsFocused() = 0;
  virtual void GetCaption(IntfPtr<IString>& caption) = 0;
  virtual bool GetFirstVisible() = 0;
  virtual bool GetCompanion() = 0;  // always false for links
  virtual bool GetFirstVisible2() = 0;
  virtual bool GetCompanion2() = 0;  // always false for links
  virtual bool IsSeparator() = 0;
};

struct ILinkPainterData : ITextControl {
  static constexpr TGUID IID{0xD9098A1D, 0x51BE, 0x4584, {0xAB, 0xED, 0x5B, 0x22, 0x8A, 0x65, 0x3C, 0xDB}};
  virtual bool IsPressed() = 0;
  virtual bool IsHot() = 0;
  virtual bool IsFocused() = 0;
  virtual bool IsListMode() = 0;
  // Zeroes rect and moves its left past the link's picture and 4 pixels;
  // answers that amount (0 without a picture).
  virtual int32_t GetImageRect(TRect& rect) = 0;
};

class TLinkData : public TInterfacedObject, public ISelectorPainterData, public ILinkPainterData, public IFontData {
 public:
  explicit TLinkData(TCustomLinkList& bar) : bar_(bar) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TLinkData, ISelectorPainterData, ITextControl, ILinkPainterData, IFontData>(this, iid, obj);
  }
  int32_t AddRef() override { return DoAddRef(); }
  int32_t Release() override { return DoRelease(); }

  void SetLink(TLink* link) { link_ = link; }
  TLink* Link() const { return link_; }

  // Both interfaces ask the same questions.
  bool IsPressed() override;
  bool IsFocused() override;
  void GetCaption(IntfPtr<IString>& caption) override { GetText(caption); }
  bool GetFirstVisible() override;
  bool GetCompanion() override { return false; }
  bool GetFirstVisible2() override { return GetFirstVisible(); }
  bool GetCompanion2() override { return false; }
  bool IsSeparator() override;

  void GetText(IntfPtr<IString>& text) override;
  int32_t GetAlignment() override { return 2; }
  bool IsHot() override;
  bool IsListMode() override;
  int32_t GetImageRect(TRect& rect) override;

  void GetName(IntfPtr<IString>& name) override;
  int32_t GetSize() override;
  int32_t GetStyle() override;
  TColor GetColour() override;

 private:
  TCustomLinkList& bar_;
  TLink* link_ = nullptr;
};

}  // namespace kuv
