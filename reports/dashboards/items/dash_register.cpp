/*
 * Keeps a dashboard's registration as three attributes of an element the caller supplies. Saving
 * can change the object: a guid made on the first write stays in Guid, so later writes repeat it.
 */
#include "reports/dashboards/items/dash_register.h"

#include <exception>

#include "platform/core/guid.h"

namespace kuv::Reports {

namespace {

std::string SystemGuid() { return GUIDToString(CreateGUID()); }

}  // namespace

void TMDORegister::SaveToXML(MDModel::TXmlElement element) {
  if (Guid.empty()) {
    try {
      Guid = NewGuid ? NewGuid() : SystemGuid();
    } catch (const std::exception&) {
      // Still empty, so the next save tries again.
      Guid.clear();  // written empty: a dashboard without identity still saves
    }
  }
  element.SetAttribute("guid", Guid);
  element.SetAttribute("description", Description);
  element.SetAttribute("path", Path);
}

void TMDORegister::LoadFromXML(MDModel::TXmlElement element) {
  if (!element) return;
  Guid = element.Attribute("guid");
  Description = element.Attribute("description");
  Path = element.Attribute("path");
}

}  // namespace kuv::Reports
