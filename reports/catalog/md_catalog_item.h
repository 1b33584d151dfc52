#pragma once
// One entry of the report catalogue, copied by value, and the list's holder
// of an entry with what derived catalogues keep beside it.
#include <cstdint>
#include <string>

namespace kuv::Reports {

struct TMDOCatalogItem {
  std::string Name;         // the list is sorted by it
  std::string Category;     // the entry's folder
  std::string Description;
  uint8_t Level = 0;
  std::string DocType;      // "mda.report", "mda.cube", "mda.html", ...
  std::string AuxText1;     // free for derived catalogues
  std::string Guid;         // in braces
  std::string AuxText2;     // free for derived catalogues
  std::string AuxText3;     // free for derived catalogues
  bool HasSchedule = false;
};

struct TMDOCatalogItemCont {
  TMDOCatalogItem Item;
  bool DetailsLoaded = false;  // for catalogues that load details on demand
  int32_t Tag = 0;
};

}  // namespace kuv::Reports
