#pragma once
// The information records that drag sources hand out: a dragged data item
// (kind of object its expression names, expression, caption) or group.
#include <cstdint>
#include <string>

#include "platform/core/interface.h"

namespace kuv::Reports {

struct IMDOInfo : virtual IInterface {
  static constexpr TGUID IID{0xA5C5C578, 0xB3F0, 0x4EC9, {0x8E, 0xC7, 0x81, 0x61, 0x32, 0xD9, 0xD0, 0xA0}};
  virtual uint8_t GetKind() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetCaption() = 0;
};

struct IMDOGroupInfo : virtual IInterface {
  static constexpr TGUID IID{0xB57B282B, 0x0550, 0x40C6, {0x82, 0xBC, 0xD8, 0x83, 0x60, 0x31, 0xAE, 0xCC}};
  virtual std::string GetName() = 0;
  virtual std::string GetCaption() = 0;
};

}  // namespace kuv::Reports
