// The total record of a closing group. The page dataset delivers totals
// as datasets: merged into the page's records as "_TOT_" nested fields
// (read through the record views of those fields) or kept as the page
// dataset's own total datasets. The first whose fields hold the keys, as
// plain (not aggregated) columns, and the required fields is searched for
// the record of the key values.
#include <algorithm>

#include "platform/text/ansi_case.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"
#include "server/common/recordops/recordset_locate.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

struct TTotalCandidate {
  TkuvCustomMethodView* DataSet;
  // The page dataset's total behind it, when known.
  TMDPageTotalDataSet* Total;
};

bool StartsTextAscii(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && SameTextAscii(std::string_view(text).substr(0, prefix.size()), prefix);
}

// A field of the schema by name; with keysOnly, only among the plain columns.
bool HasField(TkuvRecordset& rows, const std::string& name, bool keysOnly) {
  for (int32_t i = 0; i < rows.FieldCount(); ++i) {
    const TKUVSymbolDef& def = rows.FieldDef(i);
    if ((!keysOnly || def.MeasureKind == 0) && SameTextAscii(def.Name(), name)) return true;
  }
  return false;
}

bool Fits(TkuvRecordset& rows, const std::vector<std::string>& keyNames, const std::vector<std::string>& required) {
  return std::all_of(keyNames.begin(), keyNames.end(), [&](const std::string& n) { return HasField(rows, n, true); }) &&
         std::all_of(required.begin(), required.end(), [&](const std::string& n) { return HasField(rows, n, false); });
}

// The total that a "_TOT_" record view shows: the path's sub-dataset's
// total numbered by the name's suffix.
TMDPageTotalDataSet* TotalOfView(TMDPageDataSet& page, const std::string& path, const std::string& viewName) {
  TMDPageSubDataSet* sub = page.FindSubDataSet(path);
  size_t index = 0;
  for (char c : viewName.substr(path.size() + 5)) {
    if (c < '0' || c > '9') return nullptr;
    index = index * 10 + size_t(c - '0');
  }
  return sub && index < sub->Totals.size() ? sub->Totals[index] : nullptr;
}

}  // namespace

TDataSet* TMDDocRenderer::FindTotals(const std::string& path, const std::vector<std::string>& keyNames,
                                     const std::vector<Variant>& keyValues, const std::vector<std::string>& required) {
  std::vector<TTotalCandidate> candidates;
  if (!path.empty()) {
    const std::string prefix = path + "_TOT_";
    for (const auto& view : RecordViews)
      if (StartsTextAscii(view->PathName, prefix))
        candidates.push_back({view.get(), TotalOfView(PageDataSet(), path, view->PathName)});
  } else {
    for (int32_t i = PageDataSet().GetTotalCount(); i-- > 0;)
      candidates.push_back({PageDataSet().GetTotal(i), PageDataSet().GetTotal(i)});
  }
  for (const TTotalCandidate& candidate : candidates) {
    // The minimum and maximum of progress items are no total level: only a
    // search that asks for their fields takes them.
    if (required.empty() && candidate.Total && candidate.Total->MinMax) continue;
    TkuvCustomMethodView& dataSet = *candidate.DataSet;
    TkuvRecordset* rows = dataSet.Active() ? dataSet.GetRecordset() : nullptr;
    if (!rows || !Fits(*rows, keyNames, required)) continue;
    if (rows->RecordCount() == 0) return nullptr;
    if (keyNames.empty()) return &dataSet;
    const int32_t saved = rows->Current();
    if (!Locate(*rows, keyNames, keyValues)) {
      rows->GoTo(saved);
      return nullptr;
    }
    const int32_t found = rows->Current();
    rows->GoTo(saved);
    dataSet.SetRecNo(found + 1);
    return &dataSet;
  }
  return nullptr;
}

}  // namespace kuv::Reports
