#pragma once
// The report catalogue as its users see it: the entries of a listing, one
// entry by its GUID, a definition to read, store or delete.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/interface.h"
#include "reports/catalog/md_catalog_item.h"

namespace kuv {
class TStream;
}

namespace kuv::Reports {

struct IMDOCatalog : IInterface {
  static constexpr TGUID IID{0xB4124A82, 0xCA7E, 0x416A, {0x92, 0x61, 0xEF, 0x37, 0xAA, 0x40, 0x25, 0x0F}};
  // Inserts (Item.Guid empty) or changes the entry; Item keeps the GUID and
  // description it was given.
  virtual void SaveItem(TMDOCatalogItem& item, TStream& definition, bool newIdentity) = 0;
  // The stored definition; the stream owns the call's result.
  virtual std::unique_ptr<TStream> ReadDefinition(const std::string& guid) = 0;
  // The entry stays in the list until the next Refresh.
  virtual void DeleteItem(const std::string& guid) = 0;
  virtual void Refresh(const std::string& category, const std::string& key, const std::string& docType, uint8_t level,
                       bool allLevels, bool categoriesOnly) = 0;
  virtual void FindItem(const std::string& guid, TMDOCatalogItem& item) = 0;
  virtual int32_t Count() = 0;
  virtual void GetItem(int32_t index, TMDOCatalogItem& item) = 0;
  virtual std::string ItemCategory(int32_t index) = 0;
};

}  // namespace kuv::Reports
