// Multidimensional queries end to end: a query text compiled over the
// universe in mdmeta/ beside the host (read through the system library's
// metadata methods) and, for "mdq.run", run by the host's script interpreter.
//
// Input: QUERY, the query text; UNIVERSE, the universe file (quillomar.mdu
// when not given); every other parameter is a prompt value, bound by name.
// A rowset parameter is a list prompt: the values of its first field.
#include <string>
#include <vector>

#include "dimmod/kuv_md_universe.h"
#include "platform/text/ansi_case.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"

namespace kuv {
namespace {

bool IsQueryParam(const std::string& name) {
  for (const char* own : {"QUERY", "UNIVERSE"})
    if (SameTextAscii(name, own)) return true;
  return false;
}

// A list prompt's value: the first field of each row of the rowset.
Variant ListValue(IkuvData& rows) {
  std::vector<Variant> items;
  for (rows.First(); !rows.Eof(); rows.Next()) items.push_back(rows.ValueByIndex(0));
  Variant list = Variant::CreateArray(0, static_cast<int32_t>(items.size()) - 1);
  for (size_t i = 0; i < items.size(); ++i) list.SetElement(static_cast<int32_t>(i), items[i]);
  return list;
}

// The prompt values of the input, in the order given.
std::vector<std::pair<std::string, Variant>> PromptValues(IkuvInput& in) {
  std::vector<std::pair<std::string, Variant>> values;
  for (int32_t i = 0; i < in.ParamCount(); ++i) {
    const std::string name = in.ParamName(i);
    if (IsQueryParam(name)) continue;
    const Variant value = in.ValueByIndex(i);
    IntfPtr<IkuvData> rows = value.IsInterface() ? value.Query<IkuvData>() : IntfPtr<IkuvData>();
    values.emplace_back(name, rows ? ListValue(*rows) : value);
  }
  return values;
}

// A compilation of the input's query: its universe, prompts and script.
struct TMdqCompilation {
  explicit TMdqCompilation(IkuvInput& in) : Prompts(PromptValues(in)) {
    Universe.LoadFromFile(in.ParamIndex("UNIVERSE") < 0 ? std::string("quillomar.mdu") : in.Text("UNIVERSE"));
    Query.SetUniverse(&Universe);
    Query.SetQueryText(in.Text("QUERY"));
    for (const auto& [name, value] : Prompts) {
      MDModel::TMDPrompt& prompt = Query.Prompts.AddPrompt();
      prompt.Name = name;
      prompt.Value = value;
      prompt.HasValue = true;
    }
    Query.Prepare(Script);
  }

  MDModel::TkuvMDUniverse Universe;
  MDModel::TMDProcessor Query;
  std::vector<std::pair<std::string, Variant>> Prompts;
  std::string Script;
};

void QueryScript(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TMdqCompilation compiled(*in);
  out->SetValue("SCRIPT", compiled.Script);
}

// Runs the script through a command on the universe's data source, inside
// the call's transaction; the rows of its main select are the result.
void QueryRun(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  TMdqCompilation compiled(*in);
  IntfPtr<IkuvCommand> command = context->Command(compiled.Universe.DataSourceName());
  for (const auto& [name, value] : compiled.Prompts) command->SetParam(name, value);
  out->SetResult(command->Run(compiled.Script).get());
}

const bool kMdqRegistered = [] {
  KuvRegisterMethod("mdq.script", QueryScript);
  KuvRegisterMethod("mdq.run", QueryRun);
  return true;
}();

}  // namespace
}  // namespace kuv
