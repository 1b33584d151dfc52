#pragma once
// TMDODashReference ("dash.reference"): an item that stands for a viewlet
// stored elsewhere, by a user's preference name or by guid. While it is
// read it asks the dashboard's owner for the stored document, creates the
// stored item in the dashboard and shows it in its own place; the portal
// page and the scheduler drive the referenced item through it. With a
// preference name it writes the item back through the owner.
//
// XML after the data view's content:
//   reference   attributes guid, prefusuario (only when there is a preference name)
// The stored document: a root holding "viewlet", whose first child is the
// item's element.
#include <memory>
#include <string>

#include "reports/dashboards/items/dash_data_view.h"

namespace kuv::Reports {

struct IMDDashReference : virtual IInterface {
  static constexpr TGUID IID{0xD1E0FCFE, 0xC56C, 0x46B0, {0x91, 0x08, 0x02, 0x6C, 0xC6, 0x6E, 0x33, 0x09}};
  virtual void SetPreferenceName(const std::string& text) = 0;
  virtual std::string GetPreferenceName() = 0;
  virtual void SetGuid(const std::string& text) = 0;
  virtual std::string GetGuid() = 0;
  virtual IntfPtr<IMDPageItem> GetReferencedItem() = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashReference : public TMDODashDataView, public IMDDashReference {
 public:
  explicit TMDODashReference(TComponent* owner);
  ~TMDODashReference() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  // While an item is referenced, its viewlet, settings and refresh date
  // answer for the reference.
  bool GetInterface(const TGUID& iid, void** obj) override;

  std::string GetTypeName() override { return "dash.reference"; }
  bool IsReady() override { return true; }
  // The referenced item's description; empty while nothing is referenced.
  std::string GetDescription() override;
  // Raises "Portlet armazenada incorretamente [TPortletExecutor.LoadViewletReference]"
  // for a stored document without "viewlet" and "No child at viewlet" for an
  // empty one; a document the owner left empty references nothing.
  void LoadFromXML(TXmlElement element) override;
  void SaveToXML(TXmlElement element) override;

  // IMDDashReference
  void SetPreferenceName(const std::string& text) override { preferenceName_ = text; }
  std::string GetPreferenceName() override { return preferenceName_; }
  void SetGuid(const std::string& text) override { guid_ = text; }
  std::string GetGuid() override { return guid_; }
  IntfPtr<IMDPageItem> GetReferencedItem() override { return referenced_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashReference");
    TMDODashDataView::AddClassNames(names);
  }
  // The referenced item stays inside the reference wherever it goes.
  void ParentChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void LoadReferenced();
  void CreateReferenced(TMDODashboard& dashboard, TXmlElement element);
  TControl* ReferencedControl() const;

  std::string guid_;
  std::string preferenceName_;
  std::unique_ptr<MDModel::TxpObjModelEx> model_;
  IntfPtr<IMDPageItem> referenced_;
  TControl* referencedControl_ = nullptr;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
