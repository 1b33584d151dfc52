#pragma once
// The factories of the report's own page items, group "mda.report": each
// creates its item owned by and placed in the page control.
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports {

// Answers the group, kind, element name and caption it is made with.
class TMDReportItemFactory : public TMDPageItemFactory {
 public:
  TMDReportItemFactory(uint8_t kind, std::string elementName, std::string caption)
      : kind_(kind), elementName_(std::move(elementName)), caption_(std::move(caption)) {}
  std::string GetGroupName() const override { return "mda.report"; }
  uint8_t GetKind() const override { return kind_; }
  std::string GetElementName() const override { return elementName_; }
  std::string GetCaption() const override { return caption_; }

 private:
  uint8_t kind_;
  std::string elementName_;
  std::string caption_;
};

// "base.flow", kind 0, "Ficha": a TMDFlowLayout.
class TMDFlowFactory : public TMDReportItemFactory {
 public:
  TMDFlowFactory() : TMDReportItemFactory(0, "base.flow", "Ficha") {}
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override;
};

// "base.textflow", kind 5, "Fluxo de Texto": a TMDTextFlowLayout.
class TMDTextFlowFactory : public TMDReportItemFactory {
 public:
  TMDTextFlowFactory() : TMDReportItemFactory(5, "base.textflow", "Fluxo de Texto") {}
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override;
};

}  // namespace kuv::Reports
