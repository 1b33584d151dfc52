#pragma once
// What the record editor's lookup fields and its cross-table do alike with
// the views of lookup transactions and simple lists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/methodviews/custom_method_view.h"
#include "platform/values/stored_value.h"  // ValueText: null and empty alike, what links compare

namespace kuv {

// The type whose views hold the rows of a simple list (KEY, VALUE).
inline constexpr const char* kSimpleListTransaction = "kuvsystem.internaltypes.simple_list";

// A view of the lookup transaction as the data set asks it (its server),
// else a plain method view on it; synchronous.
std::unique_ptr<TkuvCustomMethodView> NewLookupView(TkuvCustomMethodView& owner, const std::string& transaction);
// The text after "list:" or "prnlist:", or nullopt for a transaction name.
std::optional<std::string_view> SimpleListItems(std::string_view lookup);
// Appends the list's quoted KEY/VALUE pairs to the open view as rows;
// answers the longest value's length.
int32_t LoadSimpleList(TkuvCustomMethodView& view, std::string_view items);
int32_t ParamIndex(TkuvCustomMethodView& view, const std::string& name);
// Opens the view for its fields alone: its transaction runs when the rows are needed.
void OpenFields(TkuvCustomMethodView& view);
// Runs the view's transaction now and waits for its rows.
void RunView(TkuvCustomMethodView& view);
// Sets the view's link parameters from the fields of row, else of
// fallback, where their texts differ; true when any parameter's field exists.
bool SetLinkParamsFromRow(TkuvCustomMethodView& view, TDataSet& row, TDataSet* fallback);

}  // namespace kuv
