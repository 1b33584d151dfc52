#pragma once
// What a painter learns of a pager (TPagerPainterData) and of one of its
// selectors (TSelectorPainterData, also a link bar's selector data). They
// live for one paint call. Operations are in slot order.
#include "client/ui/link_data.h"

namespace kuv {

class TPager;
class TSelector;

struct IPagerPainterData : IInterface {
  static constexpr TGUID IID{0x3641012C, 0x68A3, 0x4A19, {0xAD, 0xD2, 0xFC, 0x7B, 0xC2, 0xE7, 0x48, 0x54}};
  virtual TColor GetColor() = 0;
  // "vertical" or "horizontal".
  virtual void GetOrientation(IntfPtr<IString>& orientation) = 0;
  virtual int32_t GetTabsRight() = 0;
  virtual int32_t GetHeaderHeight() = 0;
  // The selected selector's bounds; the pager's client rectangle when none is selected.
  virtual void GetSelectedBounds(TRect& bounds) = 0;
  // 10 for the vertical style, else 0.
  virtual int32_t GetIndent() = 0;
};

class TPagerPainterData : public TInterfacedObject, public IPagerPainterData {
 public:
  explicit TPagerPainterData(TPager& pager) : pager_(pager) {}
  KUV_INTERFACED(TPagerPainterData, IPagerPainterData)
  TColor GetColor() override;
  void GetOrientation(IntfPtr<IString>& orientation) override;
  int32_t GetTabsRight() override;
  int32_t GetHeaderHeight() override;
  void GetSelectedBounds(TRect& bounds) override;
  int32_t GetIndent() override;

 protected:
  TPager& pager_;
};

class TSelectorPainterData : public TPagerPainterData, public ISelectorPainterData {
 public:
  TSelectorPainterData(TPager& pager, TSelector& selector) : TPagerPainterData(pager), selector_(selector) {}
  KUV_INTERFACED(TSelectorPainterData, IPagerPainterData, ISelectorPainterData)
  bool IsPressed() override;
  bool IsFocused() override;
  void GetCaption(IntfPtr<IString>& caption) override;
  bool GetFirstVisible() override { return false; }
  bool GetCompanion() override { return false; }
  bool GetFirstVisible2() override { return false; }
  bool GetCompanion2() override { return false; }
  bool IsSeparator() override { return false; }

 private:
  TSelector& selector_;
};

}  // namespace kuv
