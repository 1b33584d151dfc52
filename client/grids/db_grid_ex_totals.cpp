// The data grid's totals: sums of the numeric result fields ("N" and "M")
// over the view's current records, shown in the column footers. Above
// kTotalsRecordLimit records only "Calcular Totais" sums them; until then
// the footers stay empty rather than show a sum that was never taken.
#include <cmath>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/custom_method_view.h"
#include "platform/text/ansi_case.h"
#include "platform/values/currency_format.h"
#include "platform/values/display_locale.h"

namespace kuv {

namespace {

bool IsSummed(char type) { return type == 'N' || type == 'M'; }

// The row being edited: its fields hold the cells committed since it was
// posted last, which the recordset has not seen yet.
void AddEditedRow(TkuvCustomMethodView& view, const TkuvRecordset& rs, const std::vector<int32_t>& summed,
                  std::vector<double>& totals) {
  for (int32_t i : summed) {
    TField* field = view.FindField(rs.FieldDef(i).Name());
    if (field && !field->IsNull()) totals[static_cast<size_t>(i)] += field->AsFloat();
  }
}

}  // namespace

std::string TotalText(char type, double sum, TNumberSeparators separators, const std::string& displayFormat) {
  if (type == 'M') return FormatCurrency(sum, separators);
  // The footer reads as the column's cells do.
  if (!displayFormat.empty()) return FormatFloat(displayFormat, sum, separators);
  if (sum != std::trunc(sum)) return FormatFloat("0.####", sum, separators);
  return FloatToStr(sum, separators);
}

void TDBGridEx::CalcTotals(bool force) {
  TkuvCustomMethodView* view = View();
  if (!view || !view->Active()) return;
  TkuvRecordset* rs = view->GetRecordset();
  if (!rs) return;
  std::vector<int32_t> summed;
  for (int32_t i = 0; i < rs->FieldCount(); ++i)
    if (IsSummed(rs->FieldDef(i).DataType())) summed.push_back(i);
  Totals.assign(static_cast<size_t>(rs->FieldCount()), 0.0);
  totalsTaken_ = !summed.empty() && (force || rs->RecordCount() <= kTotalsRecordLimit);
  if (totalsTaken_) {
    const TDataSetState state = view->State();
    const int32_t edited = state == TDataSetState::dsEdit ? view->RecNo() - 1 : -1;
    const int32_t saved = rs->Current();
    try {
      for (rs->First(); !rs->Eof(); rs->Next()) {
        bool include = true;
        if (OnCalcTotals) OnCalcTotals(*this, *rs, include);
        if (!include) continue;
        if (rs->Current() == edited) {
          AddEditedRow(*view, *rs, summed, Totals);
          continue;
        }
        for (int32_t i : summed)
          if (!rs->IsNull(i)) Totals[static_cast<size_t>(i)] += rs->DataToVariant(rs->FieldData(i), i).ToDouble();
      }
    } catch (...) {
      rs->GoTo(saved);
      throw;
    }
    rs->GoTo(saved);
    // A row being inserted is not in the recordset until it is posted.
    if (state == TDataSetState::dsInsert) AddEditedRow(*view, *rs, summed, Totals);
  }
  UpdateFooters();
}

void TDBGridEx::UpdateFooters() {
  TkuvCustomMethodView* view = View();
  if (!view || !view->Active()) return;
  for (int32_t c = 0; c < Columns().Count(); ++c) Columns().Items(c).SetFooterText("");
  TkuvRecordset* rs = view->GetRecordset();
  if (!rs || !totalsTaken_) return;
  const int32_t count = std::min(rs->FieldCount(), static_cast<int32_t>(Totals.size()));
  for (int32_t i = 0; i < count; ++i) {
    const TKUVSymbolDef& def = rs->FieldDef(i);
    if (!IsSummed(def.DataType())) continue;
    for (int32_t c = 0; c < Columns().Count(); ++c) {
      TColumn& column = Columns().Items(c);
      if (!AnsiSameText(column.FieldName(), def.Name())) continue;
      const TField* field = column.Field();
      column.SetFooterText(
          TotalText(def.DataType(), Totals[static_cast<size_t>(i)], DisplaySeparators(),
                    field ? field->DisplayFormat : std::string()));
      break;
    }
  }
}

}  // namespace kuv
