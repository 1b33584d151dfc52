#pragma once
// TFrameDBEdit: the frame control of a text field. It paints the field like
// a flat edit and, while active, lends the process's one shared edit
// (TFrameDBEditChild, made on first use, owned by nobody) bound to its
// field, read-only and case flags and password character.
#include <string>

#include "client/framecontrols/frame_control.h"
#include "client/ui/flat_edit.h"

namespace kuv {

class TFrameDBEditChild : public TFlatEdit, public IFrameChildControl {
 public:
  TFrameDBEditChild();
  // Forgets being the shared edit.
  ~TFrameDBEditChild() override;

  // Not counted: the edit lives until it is freed.
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;
  TFrameControl* GetFrameParent() override { return frameParent_; }
  void SetFrameParent(TFrameControl* control) override { frameParent_ = control; }

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  // Pasted text keeps its case (else it comes in upper case).
  bool KeepCase() const { return keepCase_; }
  void SetKeepCase(bool on) { keepCase_ = on; }
  // Selects all of the text.
  void DoEnter() override { TFlatEdit::DoEnter(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFrameDBEditChild");
    TFlatEdit::AddClassNames(names);
  }
  // The exit notification writes the text to the field, as leaving does.
  void WndProc(TMessage& message) override;
  void KeyPress(char& key) override;
  void DoExit() override;
  void Change() override;
  void PasteText(const std::string& text) override;

 private:
  void DataChange();

  TFieldDataLink link_;
  TFrameControl* frameParent_ = nullptr;
  bool keepCase_ = false;
  bool showingField_ = false;
};

// The shared edit, made on first use; and its end (the unit's finalisation).
TFrameDBEditChild& SharedFrameEdit();
void FreeSharedFrameEdit();

class TFrameDBEdit : public TFrameTextControl {
 public:
  TFrameDBEdit();
  // Gives the shared edit back and makes it forget this control.
  ~TFrameDBEdit() override;

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool KeepCase() const { return keepCase_; }
  void SetKeepCase(bool on) { keepCase_ = on; }
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char ch);

  TWinControl* GetEditor() override { return &SharedFrameEdit(); }
  void BindEditor() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFrameDBEdit");
    TFrameTextControl::AddClassNames(names);
  }
  void Paint() override;

 private:
  bool readOnly_ = false;
  bool keepCase_ = false;
  char passwordChar_ = 0;
};

}  // namespace kuv
