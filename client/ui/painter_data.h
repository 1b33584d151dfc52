/*
 * Packs control state into reference-counted objects that answer the painter interfaces. Flags and
 * texts are copied in by the constructors, so a painter reads a snapshot that later changes to the
 * control do not reach. A painter learns what it was given by asking the object for an interface,
 * and one object may answer several. The divider is the exception to copying: it holds two other
 * objects and passes each call on to them.
 */
#pragma once
// Small objects that tell a painter the state of the control it paints; they
// live for one paint call.
#include <string>

#include "client/ui/painter_interfaces.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

class TCommonControlStates : public TInterfacedObject, public IControlStates {
 public:
  TCommonControlStates(bool determinate, bool enabled, bool focused, bool down)
      : determinate_(determinate), enabled_(enabled), focused_(focused), down_(down) {}
  KUV_INTERFACED(TCommonControlStates, IControlStates)
  bool GetDeterminate() override { return determinate_; }
  bool GetEnabled() override { return enabled_; }
  bool GetFocused() override { return focused_; }
  bool GetDown() override { return down_; }

 private:
  bool determinate_, enabled_, focused_, down_;
};

class TTextControl : public TCommonControlStates, public ITextControl {
 public:
  // Focused and down are fixed at false here; only determinate and enabled are the caller's
  // choice.
  TTextControl(bool determinate, bool enabled, std::string text, int32_t alignment)
      : TCommonControlStates(determinate, enabled, false, false), text_(std::move(text)), alignment_(alignment) {}
  KUV_INTERFACED(TTextControl, IControlStates, ITextControl)
  void GetText(IntfPtr<IString>& text) override { text = StrToIString(text_); }
  int32_t GetAlignment() override { return alignment_; }

 private:
  std::string text_;
  int32_t alignment_;
};

class TExpandableControl : public TInterfacedObject, public IExpandableControl {
 public:
  TExpandableControl(bool expanded, bool expandable) : expanded_(expanded), expandable_(expandable) {}
  KUV_INTERFACED(TExpandableControl, IExpandableControl)
  bool GetExpanded() override { return expanded_; }
  bool GetExpandable() override { return expandable_; }

 private:
  bool expanded_, expandable_;
};

// Answers both interfaces by delegation.
class TDividerMixin : public TInterfacedObject, public IExpandableControl, public ITextControl {
 public:
  // Both pointers must be set, as the getters call through them unchecked. The references held
  // here keep the two parts alive as long as the divider.
  TDividerMixin(IntfPtr<IExpandableControl> expandable, IntfPtr<ITextControl> text)
      : expandable_(std::move(expandable)), text_(std::move(text)) {}
  KUV_INTERFACED(TDividerMixin, IExpandableControl, ITextControl)
  bool GetExpanded() override { return expandable_->GetExpanded(); }
  bool GetExpandable() override { return expandable_->GetExpandable(); }
  void GetText(IntfPtr<IString>& text) override { text_->GetText(text); }
  int32_t GetAlignment() override { return text_->GetAlignment(); }

 private:
  IntfPtr<IExpandableControl> expandable_;
  IntfPtr<ITextControl> text_;
};

// A check box as painters see it: its IControl, its state and its caption
// (alignment 0). Down when checked; state flag 1 below grayed.
class TCheckBoxAdapter : public TControlAdapter, public ICheckBoxState, public ITextControl {
 public:
  // The two options stand on either side of state and all three are int32_t, so swapped arguments
  // would compile without a word.
  TCheckBoxAdapter(TControl* checkBox, std::string caption, int32_t option1, int32_t state, int32_t option2);
  // The adapter base knows nothing of the two interfaces added here, so they are matched first and
  // every other request goes on to it.
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  // ICheckBoxState and ITextControl each bring in their own AddRef and Release. These overrides
  // send every base to the adapter's single count; without them the class would stay abstract or
  // count ambiguously.
  int32_t AddRef() override { return TControlAdapter::AddRef(); }
  int32_t Release() override { return TControlAdapter::Release(); }
  int32_t GetOption2() override { return option2_; }
  int32_t GetState() override { return state_; }
  int32_t GetOption1() override { return option1_; }
  void GetText(IntfPtr<IString>& text) override { text = StrToIString(caption_); }
  int32_t GetAlignment() override { return 0; }

 private:
  std::string caption_;
  int32_t option1_, state_, option2_;
};

class TCheckBoxData : public TInterfacedObject, public ICheckBoxData {
 public:
  explicit TCheckBoxData(bool labelless) : labelless_(labelless) {}
  KUV_INTERFACED(TCheckBoxData, ICheckBoxData)
  bool GetLabelless() override { return labelless_; }

 private:
  bool labelless_;
};

}  // namespace kuv
