#pragma once
// TMDODashDocumentView ("dash.document"): an item that shows a document
// module addressed by a link whose "${name}" placeholders take the values
// of the item's current query row. The query asks exactly for the
// placeholders' names, so a link without any is shown at open.
//
// XML after the data view's content:
//   navigate   attribute link; only when there is a link
#include <string>
#include <vector>

#include "reports/dashboards/items/dash_data_view.h"

namespace kuv {
class TdmDocument;
}

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashDocumentView : public TMDODashDataView {
 public:
  explicit TMDODashDocumentView(TComponent* owner);

  std::string GetTypeName() override { return "dash.document"; }
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  void DoOpen() override;
  void DataArrived() override;

  // The link with its placeholders; the query becomes "select " + the names.
  void SetNavigateLink(const std::string& link);
  const std::string& NavigateLink() const { return navigateLink_; }
  const std::vector<std::string>& LinkFields() const { return linkFields_; }
  // Navigates the document to the link filled from the current row. Raises
  // "Member <name> not found" for a name the query does not have.
  void Render();
  // Made when first navigated: an item that is only read and written shows nothing.
  TdmDocument& Document();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashDocumentView");
    TMDODashDataView::AddClassNames(names);
  }

 private:
  std::string FieldText(const std::string& name);

  TdmDocument* document_ = nullptr;
  std::string navigateLink_;
  std::vector<std::string> linkFields_;
};
#pragma GCC diagnostic pop

// The link with its placeholders filled, kept to the target the link names:
// a value that would send it to another frame or window raises
// "Link inválido: " + the filled link.
std::string FillDocumentLink(const std::string& link, const std::vector<std::string>& values);

}  // namespace kuv::Reports
