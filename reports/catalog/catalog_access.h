#pragma once
// The access-rights service a catalogue may filter its listings with: an
// entry whose key is restricted is listed only to the identity that stored
// it. Nothing attaches one as built, so every entry is listed.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kuv::Reports {

class ICatalogAccessRights {
 public:
  virtual ~ICatalogAccessRights() = default;
  virtual bool IsRestricted(const std::string& accessKey) = 0;
  // The current identity as (group, user), joined with "\" to compare.
  virtual std::pair<std::string, std::string> CurrentIdentity() = 0;
};

// "138." and the decimal CRC-32 register (from FFFFFFFF, no final
// complement) of the GUID with its ASCII letters in upper case.
std::string CatalogAccessKey(std::string_view guid);

}  // namespace kuv::Reports
