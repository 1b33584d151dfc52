#pragma once
// A query compiled on the server from what its caller sent: the universe
// file, the query text, further conditions, simple filters, the no-filter
// flag and the prompt values, and the data filter of the group the call
// renders for (group_data_filter.h) (a rowset stands for a list prompt: the values
// of its first field). The script it gives is run with the prompt values
// bound as parameters, never pasted into it.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_report_measures.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::MDModel {

using TPromptValues = std::vector<std::pair<std::string, Variant>>;

struct TkuvMDQueryRequest {
  std::string UniverseFile = "quillomar.mdu";
  std::string QueryText;
  std::string ConditionText;
  TMDSimpleFilterList Filters;
  bool NoFilter = false;
  // The special levels a page registers ("_break", "_line"), in the text
  // form of SpecialLevelsText.
  std::string SpecialLevels;
  // The calling report's own measures, added to the universe for this query.
  TReportMeasures Measures;
  TPromptValues Prompts;
};

// Every parameter of the call whose name (ignoring ASCII case) is none of
// own, in the order given, as a prompt value.
TPromptValues PromptValuesOf(IkuvInput& in, std::initializer_list<const char*> own);

class TkuvMDCompilation {
 public:
  // Loads the universe and prepares the query; the conditions and the data
  // filter each join the query's own as one more group. Raises the
  // compiler's errors.
  explicit TkuvMDCompilation(const TkuvMDQueryRequest& request, const std::string& dataFilter = "");

  // Runs the script through command with the prompt values bound.
  IntfPtr<IkuvData> Run(IkuvCommand& command) const;

  TkuvMDUniverse Universe;
  TMDProcessor Query;
  std::string Script;

 private:
  TPromptValues prompts_;
};

}  // namespace kuv::MDModel
