#pragma once
// IMDSerializable: a document object that writes and reads its own XML
// element.
#include "dimmod/kuv_xml_dom.h"
#include "platform/core/interface.h"

namespace kuv::Reports {

using MDModel::TXmlElement;

struct IMDSerializable : virtual IInterface {
  static constexpr TGUID IID{0x542E4EEB, 0x58ED, 0x46D0, {0xA0, 0xC0, 0x4A, 0xDF, 0x08, 0x19, 0xB3, 0xBE}};
  virtual void SaveToXML(TXmlElement element) = 0;
  virtual void LoadFromXML(TXmlElement element) = 0;
};

}  // namespace kuv::Reports
