#pragma once
// Frame controls: light placeholders without windows for the fields of a
// method frame. Each paints its field's value; the one the user clicks or
// tabs into borrows a real editor, moved over it, and gives it back when
// another one becomes active. One frame control is active in the process.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/core/interface.h"
#include "platform/data/data_link.h"

namespace kuv {

class TFrameControl;

// The editor's side: the frame control it serves at the moment.
struct IFrameChildControl : IInterface {
  static constexpr TGUID IID{0xBDA26795, 0x1C3F, 0x461B, {0xA6, 0xE2, 0x48, 0xAF, 0x84, 0xD4, 0xDE, 0x4D}};
  virtual TFrameControl* GetFrameParent() = 0;
  virtual void SetFrameParent(TFrameControl* control) = 0;
};

// The window of a method frame that holds frame controls: it is told which
// of its controls became active. Found among the control's parents.
class TFrameControlSite {
 public:
  virtual ~TFrameControlSite() = default;
  virtual void SetActiveFrameControl(TFrameControl* control) = 0;
};

class TFrameControl : public TGraphicControl {
 public:
  using TEditorKeyDown = std::function<void(TControl*, uint16_t&, TShiftState)>;

  TFrameControl();
  // Forgets being the active control.
  ~TFrameControl() override;

  // The process's active frame control, nullptr when none.
  static TFrameControl* ActiveControl();

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  TField* Field() const { return link_.Field(); }

  bool Active() const { return active_; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on) { autoSize_ = on; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool on) { tabStop_ = on; }
  // Handed to the editor while this control is active.
  TEditorKeyDown OnEditorKeyDown;
  TNotifyEvent OnEditorResize;

  // Lends the editor to this control (deactivating the active one first).
  void Activate();
  // Takes the editor back: it hears the exit notification and loses its parent.
  void Deactivate();

  // The field's value changed; nothing here.
  virtual void DataChange() {}
  // The editor this control borrows; none here.
  virtual TWinControl* GetEditor() { return nullptr; }
  // Activates and gives the editor the focus.
  virtual void ActivateAndFocus();
  virtual void BindEditor() {}
  virtual void UnbindEditor() {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFrameControl");
    TGraphicControl::AddClassNames(names);
  }
  // Activates, then the editor gets the left press at the same screen point.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  // While active the editor follows the bounds.
  void BoundsChanged() override;

 private:
  void LendEditor(TWinControl& editor);

  TFieldDataLink link_;
  bool active_ = false;
  bool autoSize_ = false;
  bool tabStop_ = true;
};

// A frame control that paints a text: the field's display text by default.
class TFrameTextControl : public TFrameControl {
 public:
  const std::string& Text() const { return text_; }
  // Stores the text and repaints.
  void SetText(const std::string& text);
  void DataChange() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFrameTextControl");
    TFrameControl::AddClassNames(names);
  }

 private:
  std::string text_;
};

}  // namespace kuv
