/*
 * Gathers a cube's definition, fills its rows from a rowset and hands both to the cube file
 * writer. Dimensions, fields, facts, views and styles collect in definition_; a load picks from
 * the source the fields that dimensions and the field list name, copies their values into rows_,
 * then works out the display texts of mapped dimensions. Dimensions and fields must therefore be
 * set before the load, and OnDimMapping too if its texts are wanted. Saving needs a finished load,
 * which active_ records.
 */
#include "reports/rendering/cube/kuv_cube_control.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "reports/rendering/cube/cube_fact_expression.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// The ordering-prefix flag of a definition: the engine and the grid show its
// texts without their first 11 characters.
constexpr uint16_t kOrderingPrefixFlag = 256;

// A source field as the rowset describes it.
struct TSourceField {
  // Kept after the description is read, because the load fetches each record's value through it.
  IntfPtr<ADOField> Field;
  std::string Name;
  int32_t Type = 0;
  int32_t DefinedSize = 0;
  uint8_t Precision = 0;
  uint8_t Scale = 0;
};

TSourceField Describe(ADOFields& fields, int32_t index) {
  TSourceField source;
  CheckAutomation(fields.GetItem(Variant(index), source.Field));
  CheckAutomation(source.Field->GetName(source.Name));
  CheckAutomation(source.Field->GetType(source.Type));
  CheckAutomation(source.Field->GetDefinedSize(source.DefinedSize));
  CheckAutomation(source.Field->GetPrecision(source.Precision));
  CheckAutomation(source.Field->GetNumericScale(source.Scale));
  return source;
}

// The type letter, size and decimals a rowset type stands for.
void DefineLike(TKUVSymbolDef& def, const TSourceField& source) {
  struct TLetter {
    int32_t Type;
    char Letter;
  };
  static constexpr TLetter kLetters[] = {{adInteger, 'N'}, {adDouble, 'N'},   {adVarChar, 'A'},
                                         {adBoolean, 'B'}, {adDBDate, 'D'},   {adDBTimeStamp, 'H'},
                                         {adCurrency, 'M'}, {adDBTime, 'T'}, {adLongVarBinary, 'I'}};
  // Reached for kept fields only, so a source field of another type does no harm as long as the
  // cube does not name it.
  const auto* found = std::find_if(std::begin(kLetters), std::end(kLetters),
                                   [&](const TLetter& l) { return l.Type == source.Type; });
  if (found == std::end(kLetters)) throw Exception("Can not convert data type");
  def.SetDataType(found->Letter);
  // Only texts take the size the source defines; every other letter takes the precision.
  def.SetSize(static_cast<uint16_t>(found->Letter == 'A' ? source.DefinedSize : source.Precision));
  def.SetDecimals(source.Scale);
}

bool Named(const std::string& a, const std::string& b) { return SameTextAscii(a, b); }

}  // namespace

void CheckAutomation(HRESULT result) {
  // Any result but kSucceeded counts as a failure.
  if (result != kSucceeded) throw Exception(LastAutomationError());
}

// Constructor and destructor are defined here because the header only declares TkuvRecordset, and
// deleting rows_ needs the complete type.
TkuvCubeControl::TkuvCubeControl() = default;
TkuvCubeControl::~TkuvCubeControl() = default;

void TkuvCubeControl::SetActive(bool value) {
  if (!value) rows_.reset();
  // Asking for activation without loaded rows leaves the control inactive, so active_ implies that
  // rows_ is set.
  active_ = value && rows_;
}

TCubeDimension& TkuvCubeControl::Dimension(int32_t index) {
  if (index < 0 || index >= DimensionCount()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return definition_.Dimensions[index];
}

TCubeDimension& TkuvCubeControl::AddDimension(const std::string& name, const std::string& fieldName, int32_t dataType,
                                              int32_t placement) {
  // Counted before the new dimension joins the list, or it would count itself: with two dimensions
  // already on the rows, the next one gets position 2.
  const auto position = std::count_if(definition_.Dimensions.begin(), definition_.Dimensions.end(),
                                      [&](const TCubeDimension& d) { return d.Placement == placement; });
  TCubeDimension& dimension = definition_.Dimensions.emplace_back();
  dimension.Name = name;
  dimension.FieldName = fieldName;
  dimension.DataType = dataType;
  dimension.Placement = placement;
  dimension.Position = static_cast<int32_t>(position);
  return dimension;
}

// Closes the gap the dimension leaves, then opens one where it goes, so position counts among the
// others once it is taken out. With A, B, C at 0, 1, 2, moving A to 2 in the same placement first
// makes B 0 and C 1, then shifts nothing, and the order becomes B, C, A.
void TkuvCubeControl::MoveDimension(int32_t index, int32_t placement, int32_t position) {
  TCubeDimension& moved = Dimension(index);
  for (TCubeDimension& other : definition_.Dimensions)
    if (&other != &moved && other.Placement == moved.Placement && other.Position > moved.Position) --other.Position;
  for (TCubeDimension& other : definition_.Dimensions)
    if (&other != &moved && other.Placement == placement && other.Position >= position) ++other.Position;
  // Set only after both loops, since the first one still compares with the old placement and
  // position.
  moved.Placement = placement;
  moved.Position = position;
}

void TkuvCubeControl::AddField(const std::string& name, const std::string& fieldName) {
  definition_.Fields.push_back({name, fieldName});
}

void TkuvCubeControl::ClearFacts() {
  definition_.Facts.clear();
  definition_.CalculatedFacts.clear();
}

int32_t TkuvCubeControl::FactCount() const {
  return static_cast<int32_t>(definition_.Facts.size() + definition_.CalculatedFacts.size());
}

TCubeFact& TkuvCubeControl::AddFact(const std::string& name, const std::string& fieldName, int32_t aggregation) {
  TCubeFact& fact = definition_.Facts.emplace_back();
  fact.Name = name;
  fact.FieldName = fieldName;
  fact.Aggregation = aggregation;
  return fact;
}

TCubeFact& TkuvCubeControl::AddCalculatedFact(const std::string& name, const std::string& expression) {
  // Checked before anything is added, so a refused expression leaves the facts as they were.
  CheckFactExpression(expression);
  TCubeFact& fact = definition_.CalculatedFacts.emplace_back();
  fact.Name = name;
  fact.Expression = expression;
  return fact;
}

TCubeFactView& TkuvCubeControl::FactView(const std::string& name) {
  auto& views = definition_.FactViews;
  auto found = std::find_if(views.begin(), views.end(), [&](const TCubeFactView& v) { return Named(v.Name, name); });
  if (found != views.end()) return *found;
  TCubeFactView& view = views.emplace_back();
  view.Name = name;
  return view;
}

TCubeCellStyle* TkuvCubeControl::FindCellStyle(const std::string& name) {
  auto& styles = definition_.CellStyles;
  // The pointer returned is into a vector: adding a style can move the elements and leave it
  // dangling.
  auto found = std::find_if(styles.begin(), styles.end(), [&](const TCubeCellStyle& s) { return Named(s.Name, name); });
  return found == styles.end() ? nullptr : &*found;
}

TCubeCellStyle& TkuvCubeControl::AddCellStyle(const std::string& name) {
  TCubeCellStyle& style = definition_.CellStyles.emplace_back();
  style.Name = name;
  return style;
}

void TkuvCubeControl::LoadFromRecordset(ADORecordset& source) {
  // The old rows go first, so a load that raises while reading leaves the control inactive and
  // without rows.
  SetActive(false);
  IntfPtr<ADOFields> fields;
  CheckAutomation(source.GetFields(fields));
  int32_t count = 0;
  CheckAutomation(fields->GetCount(count));
  std::vector<TSourceField> described;
  for (int32_t i = 0; i < count; ++i) described.push_back(Describe(*fields, i));

  // The fields the cube uses, in source order.
  std::vector<TSourceField*> kept;
  auto schema = std::make_unique<TKUVSymbolDefs>();
  auto keep = [&](const std::string& fieldName, uint16_t flags) {
    auto found = std::find_if(described.begin(), described.end(),
                              [&](const TSourceField& f) { return Named(f.Name, fieldName); });
    if (found == described.end()) throw Exception(std::string("Campo do cubo não encontrado: "_w) + fieldName);
    // Two dimensions, or a dimension and a field, may share a source field; it gets one column,
    // with the flags of whoever named it first.
    if (schema->IndexOf(fieldName) >= 0) return;
    // Grows in step with schema, since values[i] is read from kept[i] and stored as column i. The
    // pointers stay good because described no longer grows.
    kept.push_back(&*found);
    TKUVSymbolDef& def = schema->AddSymbol(fieldName);
    DefineLike(def, *found);
    def.Flags = flags;
  };
  for (const TCubeDimension& d : definition_.Dimensions)
    keep(d.FieldName, (d.Options & kDimOptionMapped) ? kOrderingPrefixFlag : 0);
  // Runs after the dimensions, so a field that a mapped dimension also uses keeps its
  // ordering-prefix flag.
  for (const TCubeField& f : definition_.Fields) keep(f.FieldName, 0);

  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(schema));
  std::vector<Variant> values(kept.size());
  // After MoveFirst the rowset stands before the first record (BOF); the
  // first MoveNext puts it on that record.
  CheckAutomation(source.MoveFirst());
  int16_t bof = 0;
  CheckAutomation(source.GetBOF(bof));
  // Skipped when the rowset already stands on a record, which would otherwise be lost.
  if (bof != 0) CheckAutomation(source.MoveNext());
  // The comma expression asks for EOF anew before each pass, and a failure of either call raises
  // instead of ending the loop early.
  for (int16_t eof = 0; CheckAutomation(source.GetEOF(eof)), eof == 0; CheckAutomation(source.MoveNext())) {
    for (size_t i = 0; i < kept.size(); ++i) CheckAutomation(kept[i]->Field->GetValue(values[i]));
    rows->AppendValues(values);
  }
  // MapDisplayTexts walks rows_, so the rows are handed over before it runs. active_ comes last:
  // if a mapping handler raises, the control stays inactive.
  rows_ = std::move(rows);
  MapDisplayTexts();
  active_ = true;
}

void TkuvCubeControl::MapDisplayTexts() {
  definition_.DisplayTexts.clear();
  for (const TCubeDimension& dimension : definition_.Dimensions) {
    if (!(dimension.Options & kDimOptionMapped)) continue;
    // Keyed by the dimension's name, not its field's, and created even when there are no rows.
    std::map<std::string, std::string>& texts = definition_.DisplayTexts[dimension.Name];
    const int32_t field = rows_->FieldIndex(dimension.FieldName);
    for (rows_->First(); !rows_->Eof(); rows_->Next()) {
      std::string key(rows_->FieldText(field));
      // The handler is asked once for each distinct key, however many rows hold it.
      if (texts.count(key)) continue;
      // Starts as the key, so without a handler, or with one that leaves value alone, the member
      // shows its key text.
      std::string value = key;
      if (OnDimMapping) OnDimMapping(dimension, key, value);
      texts.emplace(std::move(key), std::move(value));
    }
  }
}

std::string TkuvCubeControl::SaveToBytes() {
  if (!active_) throw Exception(std::string("O cubo não está ativo"_w));
  return WriteCubeData(definition_, *rows_);
}

}  // namespace kuv::Reports
