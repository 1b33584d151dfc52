#pragma once
// TCustomLabel: a control without a window that shows a caption in its
// font, aligned, over its colour or transparent, on one line or wrapped.
// TLabel publishes it as it is.
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/data/field.h"

namespace kuv {

class TCustomLabel : public TGraphicControl {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomLabel");
    TGraphicControl::AddClassNames(names);
  }
  // The DT_ flag of the alignment.
  uint32_t AlignmentFormat() const;
  void Paint() override;
  // The caption over the colour (unless transparent), aligned and wrapped
  // as set, with the further DT_ flags given.
  void PaintCaption(uint32_t format);

 private:
  std::string caption_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool transparent_ = false;
  bool wordWrap_ = false;
};

class TLabel : public TCustomLabel {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TLabel");
    TCustomLabel::AddClassNames(names);
  }
};

}  // namespace kuv
