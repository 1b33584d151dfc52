#pragma once
// TMDConditionalStyleAdapter: a text style with a condition expression.
// Everything a style does goes to the wrapped style, and a query for an
// interface asks the wrapped style first, so only IMDConditionalStyle is
// the adapter's own. ResultFieldName names the query column the page
// dataset makes for the condition; it is neither stored nor assigned.
#include <memory>
#include <string>

#include "reports/model/md_text_style.h"

namespace kuv::Reports {

struct IMDConditionalStyle : virtual IInterface {
  static constexpr TGUID IID{0xD4450740, 0x5A1A, 0x45DD, {0xA9, 0xB8, 0xCF, 0x8B, 0xF9, 0x1A, 0xAE, 0xCD}};
  virtual std::string GetCondition() = 0;
  // Stores and fires Changed.
  virtual void SetCondition(const std::string& condition) = 0;
};

class TMDConditionalStyleAdapter : public TMDBasicStyle, public IMDConditionalStyle {
 public:
  // With ownsStyle the adapter frees the style with itself.
  TMDConditionalStyleAdapter(TMDTextStyle* style, bool ownsStyle);
  ~TMDConditionalStyleAdapter() override;
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  std::string ClassName() const override { return "TMDConditionalStyleAdapter"; }

  std::string GetCondition() override { return condition_; }
  void SetCondition(const std::string& condition) override;

  void Assign(TPersistent& source) override { style_->Assign(source); }
  std::string GetName() override { return style_->GetName(); }
  void SetName(const std::string& name) override { style_->SetName(name); }
  void SaveToXML(TXmlElement element) override { style_->SaveToXML(element); }
  void LoadFromXML(TXmlElement element) override { style_->LoadFromXML(element); }
  void Merge(IInterface* other) override { style_->Merge(other); }
  void MergeStyle(TMDBasicStyle& other) override { style_->MergeStyle(other); }
  TMDTextStyle* TextStyle() override { return style_; }
  void Reset() override { style_->Reset(); }

  TMDTextStyle& Style() const { return *style_; }
  std::string ResultFieldName;

 private:
  TMDTextStyle* style_;
  std::string condition_;
  bool ownsStyle_;
};

}  // namespace kuv::Reports
