/*
 * Prepares the views that stand behind lookup fields, whether their rows come from a transaction
 * or from a list written into the lookup text. A transaction's view can be opened by OpenFields
 * for its fields, given its link parameters by SetLinkParamsFromRow and then run by RunView. For a
 * simple list, SimpleListItems cuts off the prefix and LoadSimpleList appends the pairs to a view
 * that must already be open.
 */
#include "client/grids/lookup_views.h"

#include <algorithm>

#include "client/methodviews/method_view.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/lookup_list.h"

namespace kuv {

namespace {
constexpr std::string_view kPrinterListPrefix = "prnlist:";
}  // namespace

std::unique_ptr<TkuvCustomMethodView> NewLookupView(TkuvCustomMethodView& owner, const std::string& transaction) {
  std::string key, code, display, data;
  std::unique_ptr<TkuvCustomMethodView> view = owner.CreateLookupView(transaction, key, code, display, data);
  if (!view) {
    view = std::make_unique<TkuvMethodView>();
    view->SetTransaction(transaction);
  }
  view->SetAsyncMode(0);
  return view;
}

// The prefix is compared without regard to case, so "PRNLIST:a" gives "a". The answer points into
// lookup and must not outlive its text.
std::optional<std::string_view> SimpleListItems(std::string_view lookup) {
  for (std::string_view prefix : {kLookupListPrefix, kPrinterListPrefix})
    if (lookup.size() >= prefix.size() && AnsiSameText(std::string(lookup.substr(0, prefix.size())), std::string(prefix)))
      return lookup.substr(prefix.size());
  return std::nullopt;
}

int32_t LoadSimpleList(TkuvCustomMethodView& view, std::string_view items) {
  TLookupList list;
  ParseLookupValues(items, list);
  // An empty list leaves this at 0 and appends nothing.
  int32_t longest = 0;
  for (int i = 0; i < list.Count(); ++i) {
    view.Append();
    view.FieldByName("KEY").SetAsString(list.GetItem(i).Key);
    view.FieldByName("VALUE").SetAsString(list.GetItem(i).Caption);
    view.Post();
    longest = std::max(longest, static_cast<int32_t>(list.GetItem(i).Caption.size()));
  }
  return longest;
}

int32_t ParamIndex(TkuvCustomMethodView& view, const std::string& name) {
  for (int32_t i = 0; i < view.ParamCount(); ++i)
    if (AnsiSameText(view.ParamSymbolDef(i).Name(), name)) return i;
  return -1;
}

void OpenFields(TkuvCustomMethodView& view) {
  // Execution is held off just across the reopening, so that a later refresh can run the
  // transaction.
  view.ExecuteEnabled = false;
  view.Close();
  view.Open();
  view.ExecuteEnabled = true;
}

void RunView(TkuvCustomMethodView& view) {
  view.SetAsyncMode(0);
  view.RefreshView();
}

bool SetLinkParamsFromRow(TkuvCustomMethodView& view, TDataSet& row, TDataSet* fallback) {
  if (view.GetTransaction().empty()) return false;
  bool found = false;
  for (int32_t i = 0; i < view.ParamCount(); ++i) {
    // Parameters without the key flag are not links and keep their values.
    if ((view.ParamSymbolDef(i).Flags & kSymbolKey) == 0) continue;
    const std::string& name = view.ParamSymbolDef(i).Name();
    TField* field = row.Active() ? row.FindField(name) : nullptr;
    if (!field && fallback && fallback->Active()) field = fallback->FindField(name);
    if (!field) continue;
    // Set before the values are compared: true says that a field was found, not that a parameter
    // changed.
    found = true;
    if (ValueText(view.GetParamValue(i)) != ValueText(field->AsVariant())) view.SetParamValue(i, field->AsVariant());
  }
  return found;
}

}  // namespace kuv
