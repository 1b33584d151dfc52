#include "server/system/system_method_frame.h"

#include "platform/core/exception.h"

namespace kuv {

bool HasParam(IkuvInput* in, const std::string& name) { return in->ParamIndex(name) >= 0; }

std::string ParamText(IkuvInput* in, const std::string& name) { return in->Text(name); }

Variant ParamValue(IkuvInput* in, const std::string& name) { return in->Value(name); }

// The host raises for an absent rowset name; routines test for none instead.
IntfPtr<IkuvData> ParamRowset(IkuvInput* in, const std::string& name) {
  return HasParam(in, name) ? in->Rowset(name) : IntfPtr<IkuvData>();
}

std::string RequestProperty(IkuvInput* in, const std::string& tag) {
  IntfPtr<IkuvRequestInfo> info = Supports<IkuvRequestInfo>(in);
  if (!info) throw Exception("Interface not supported");
  return info->Property(tag);
}

}  // namespace kuv
