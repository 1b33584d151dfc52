#pragma once
// TMDPagesLayout: the report document. A scroll box holding the master page
// (at 15, 15), with the universe the report is written against (assigned,
// not owned), the report-wide conditions, the prompt settings in an XML
// registry, the end text and the default perspective.
//
// A report definition is one XML document whose document element (any
// name) has exactly one child "report":
//   universe            attribute: the universe's base name in the metadata storage
//   defaultperspective  attribute, kept as it is
//   conditions          the report-wide conditions (md_conditions_xml.h)
//   measures            one child per report measure: name, expression,
//                       caption, displayformat
//   prompts             its attributes and content become the registry element
//   endtext             its first content, a CDATA section: the end text
//   page                required: the master page (md_master_page_layout.h)
//
// Report measures join the universe's measure list, marked, and those of an
// earlier load leave it first: a universe serves one run on one thread and
// is never shared between threads.
#include <memory>
#include <string>

#include "client/ui/dm_scroll_box.h"
#include "dimmod/md_condition.h"
#include "platform/core/stream.h"
#include "reports/catalog/md_catalog_item.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/xml_registry.h"

namespace kuv::Reports {

class TMDPagesLayout : public TdmScrollBox, public IMDDocument {
 public:
  TMDPagesLayout();
  ~TMDPagesLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The document never scrolls a focused control into view.
  void AutoScrollInView(TControl*) override {}

  MDModel::TMDUniverse* GetUniverse() override { return universe_; }
  // Watched: a universe freed first leaves the document without one.
  void SetUniverse(MDModel::TMDUniverse* universe);
  MDModel::TMDConditionList* GetConditions() override { return &conditions_; }

  // Reads a report definition from the stream's position. Without a
  // universe raises "No universe object is assigned" before reading; a text
  // that does not parse, or lacks "report" or its "page", changes nothing.
  // A later failure keeps the parts read before it (in the order above).
  void LoadFromStream(TStream& stream);

  TMDMasterPageLayout& MasterPage() const { return *masterPage_; }
  const std::string& EndText() const { return endText_; }
  const std::string& DefaultPerspective() const { return defaultPerspective_; }
  IRegistry* PromptRegistry() const { return promptRegistry_.get(); }
  // The report's catalogue entry: a loading keeps it; whoever loads the
  // document from the catalogue copies the entry in.
  TMDOCatalogItem CatalogItem;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPagesLayout");
    TdmScrollBox::AddClassNames(names);
  }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void ReadMeasures(TXmlElement measures);
  void ReadPrompts(TXmlElement prompts);
  void ReadEndText(TXmlElement endText);

  TMDMasterPageLayout* masterPage_;
  MDModel::TMDUniverse* universe_ = nullptr;
  MDModel::TMDConditionList conditions_;
  IntfPtr<TXMLRegistry> promptRegistry_;
  std::string endText_;
  std::string defaultPerspective_;
};

}  // namespace kuv::Reports
