#pragma once
// TMDTableTitle: the title row of a table: its text, style, alignment,
// word wrap and height. Setting the text, alignment, word wrap or style
// fires OnChange; the height does not.
//
// Element "title": the text as its content; attributes "alignment",
// "wordwrap", "height" (decimal); child "style" (a text style). Reading
// takes the element's first text node (empty when none), the attributes
// (absent: 0), the style when present, then fires OnChange.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reports/model/md_layout_item.h"

namespace kuv::Reports {

class TMDTableTitle : public TPersistentInterfacedObject, public IMDSerializable, public IMDTextFormat {
 public:
  TMDTableTitle();
  ~TMDTableTitle() override;
  KUV_MD_QUERY(TMDTableTitle, IMDSerializable, IMDTextFormat)
  std::string ClassName() const override { return "TMDTableTitle"; }

  TTextAlignment GetAlignment() override { return alignment_; }
  bool GetWordWrap() override { return wordWrap_; }
  void SetWordWrap(bool value) override;
  void SetAlignment(TTextAlignment value) override;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  TMDTextStyle& Style() const { return *style_; }
  // Copies the style (Assign) and fires OnChange.
  void SetStyle(TMDTextStyle& style);
  int32_t Height = 0;

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  std::function<void(TMDTableTitle& title)> OnChange;

 private:
  void Changed();

  std::string text_;
  std::unique_ptr<TMDTextStyle> style_;
  TTextAlignment alignment_ = taAuto;
  bool wordWrap_ = false;
};

}  // namespace kuv::Reports
