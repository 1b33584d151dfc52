#pragma once
// TMDORegister: the record under which a dashboard is registered: its
// identity, a description and where it is kept.
//
// XML: "register" with attributes guid, description, path. A register
// without an identity gets a new one when written ("{8-4-4-4-12}" hex); when
// none can be made the attribute is written empty.
#include <functional>
#include <string>

#include "dimmod/kuv_xml_dom.h"

namespace kuv::Reports {

class TMDORegister {
 public:
  // Writes into element (its name is the caller's).
  void SaveToXML(MDModel::TXmlElement element);
  // Nothing for a nil element.
  void LoadFromXML(MDModel::TXmlElement element);

  std::string Guid;
  std::string Description;
  std::string Path;
  // Makes the new identity; it may raise when the system has no random source.
  std::function<std::string()> NewGuid;
};

}  // namespace kuv::Reports
