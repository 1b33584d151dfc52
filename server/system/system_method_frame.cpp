#include "server/system/system_method_frame.h"

#include "platform/core/exception.h"

namespace kuv {

bool HasParam(IkuvInput* in, const std::string& name) { return in->ParamIndex(name) >= 0; }

std::string ParamText(IkuvInput* in, const std::string& name) { return in->Text(name); }

Variant ParamValue(IkuvInput* in, const std::string& name) { return in->Value(name); }

// The host raises for an absent rowset name, and for a null one (a
// positional call leaves the later parameters null); routines test for none
// instead.
IntfPtr<IkuvData> ParamRowset(IkuvInput* in, const std::string& name) {
  if (!HasParam(in, name)) return {};
  const Variant value = in->Value(name);
  return value.IsNull() || value.IsEmpty() ? IntfPtr<IkuvData>() : in->Rowset(name);
}

std::string RequestProperty(IkuvInput* in, const std::string& tag) {
  IntfPtr<IkuvRequestInfo> info = Supports<IkuvRequestInfo>(in);
  if (!info) throw Exception("Interface not supported");
  return info->Property(tag);
}

}  // namespace kuv
