// Multidimensional queries end to end: a query text compiled over the
// universe in mdmeta/ beside the host (read through the system library's
// metadata methods) and, for "mdq.run", run by the host's script interpreter.
//
// Input: QUERY, the query text; UNIVERSE, the universe file (quillomar.mdu
// when not given); LEVELS, a page's special levels as the server method
// takes them; every other parameter is a prompt value, bound by name.
// A rowset parameter is a list prompt: the values of its first field.
#include <string>

#include "dimmod/kuv_md_compilation.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"

namespace kuv {
namespace {

using MDModel::TkuvMDCompilation;
using MDModel::TkuvMDQueryRequest;

TkuvMDQueryRequest RequestOf(IkuvInput& in) {
  TkuvMDQueryRequest request;
  if (in.ParamIndex("UNIVERSE") >= 0) request.UniverseFile = in.Text("UNIVERSE");
  request.QueryText = in.Text("QUERY");
  if (in.ParamIndex("LEVELS") >= 0) request.SpecialLevels = in.Text("LEVELS");
  request.Prompts = MDModel::PromptValuesOf(in, {"QUERY", "UNIVERSE", "LEVELS"});
  return request;
}

void QueryScript(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TkuvMDCompilation compiled(RequestOf(*in));
  out->SetValue("SCRIPT", compiled.Script);
}

// Runs the script through a command on the universe's data source, inside
// the call's transaction; the rows of its main select are the result.
void QueryRun(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  TkuvMDCompilation compiled(RequestOf(*in));
  IntfPtr<IkuvCommand> command = context->Command(compiled.Universe.DataSourceName());
  out->SetResult(compiled.Run(*command).get());
}

const bool kMdqRegistered = [] {
  KuvRegisterMethod("mdq.script", QueryScript);
  KuvRegisterMethod("mdq.run", QueryRun);
  return true;
}();

}  // namespace
}  // namespace kuv
