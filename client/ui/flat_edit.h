#pragma once
// TFlatEdit: a one-line edit whose background and border the standard
// painters draw. While its text is empty it shows a grey hint; Enter fires
// OnValidade and goes no further; Tab and Enter are left to the form; pasted
// text comes in upper case; entering it selects all of its text.
#include <string>

#include "platform/controls/edit.h"
#include "platform/controls/form.h"

namespace kuv {

class TFlatEdit : public TEdit {
 public:
  const std::string& EmptyText() const { return emptyText_; }
  void SetEmptyText(const std::string& text);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);

  TNotifyEvent OnValidade;
  // After the cancel mode has been handled.
  TNotifyEvent OnCancelMode;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatEdit");
    TEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void KeyPress(char& key) override;
  void DoEnter() override;
  void DoExit() override;
  void Change() override;
  void BoundsChanged() override;
  void PasteText(const std::string& text) override;
  // The painters draw the background: the edit's text goes on it as it is.
  void PaintBackground(TCanvas&) override {}
  // The painters' border is two pixels wide.
  int32_t BorderInset() const override { return borderStyle_ == TFormBorderStyle::bsSingle ? 2 : 0; }

 private:
  void PaintMessage(TMessage& message);
  // A normal paint: the picture made in a memory bitmap, then the border and the hint.
  void PaintBuffered();
  // The picture a snapshot takes: background, text as an edit lays it out, border.
  void PaintCopy(TDeviceContext& dc);
  // What lies over the edit's text: the painters' border and the hint.
  void PaintOverText(TDeviceContext& dc, const TRect& client);
  // The grey hint while the edit is empty, on screen and in copies alike.
  void PaintEmptyText(TDeviceContext& dc, const TRect& client);
  void Redraw() { InvalidateRect(nullptr, false); }

  std::string emptyText_;
  bool paintingBuffer_ = false;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSingle;
};

}  // namespace kuv
