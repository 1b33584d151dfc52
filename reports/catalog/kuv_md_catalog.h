#pragma once
// TkuvMDOCatalog: the report catalogue over the server's transactions
// "quillomar.catalogo_relatorios.*". Each operation is one call; Items holds
// the entries of the last Refresh, sorted by name (ASCII case ignored, the
// order of equal names kept).
//
// Inside a request the user and group sent are the request's own; UserName
// and GroupName are sent only outside any request.
#include <memory>
#include <string>
#include <vector>

#include "reports/catalog/catalog_access.h"
#include "reports/catalog/md_catalog.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TkuvMDOCatalog : public TInterfacedObject, public IMDOCatalog {
 public:
  KUV_INTERFACED(TkuvMDOCatalog, IMDOCatalog)

  void SaveItem(TMDOCatalogItem& item, TStream& definition, bool newIdentity) override;
  std::unique_ptr<TStream> ReadDefinition(const std::string& guid) override;
  // ReadDefinition, and the group of whoever last wrote the entry
  // (WriterGroupOf its GRUPO_USUARIO), read together.
  std::unique_ptr<TStream> ReadDefinition(const std::string& guid, std::string& writerGroup);
  void DeleteItem(const std::string& guid) override;
  void Refresh(const std::string& category, const std::string& key, const std::string& docType, uint8_t level,
               bool allLevels, bool categoriesOnly) override;
  void FindItem(const std::string& guid, TMDOCatalogItem& item) override;
  int32_t Count() override { return static_cast<int32_t>(Items.size()); }
  void GetItem(int32_t index, TMDOCatalogItem& item) override;
  std::string ItemCategory(int32_t index) override;

  std::string TargetServer;  // empty: the default server
  std::vector<std::unique_ptr<TMDOCatalogItemCont>> Items;
  std::string UserName = "MASTER";
  std::string GroupName = "root";
  // When set, listings leave out restricted entries of other identities.
  std::shared_ptr<ICatalogAccessRights> Access;

 protected:
  virtual void LoadItemDetails(TMDOCatalogItemCont&) {}
  // Appends the entries of one listing.
  virtual void LoadItems(const std::string& category, const std::string& key, const std::string& docType,
                         uint8_t level, bool allLevels, bool categoriesOnly);

 private:
  TMDOCatalogItemCont& At(int32_t index);
  bool Listed(TkuvRecordset& row, bool categoriesOnly);
  // The user and group of the request running on this thread, else the fields.
  std::string CallerUser() const;
  std::string CallerGroup() const;
};

}  // namespace kuv::Reports
