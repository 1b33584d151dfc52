/*
 * Turns catalogue operations into remote calls and the answered rows into entries. Refresh empties
 * Items, LoadItems appends the rows that Listed lets through, and the sort runs last; GetItem and
 * ItemCategory then read that list through At, which checks the index. FindItem, SaveItem,
 * ReadDefinition and DeleteItem go to the server and leave Items alone, so a stored change shows
 * only after another Refresh.
 */
#include "reports/catalog/kuv_md_catalog.h"

#include <algorithm>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_server_storage.h"
#include "platform/core/exception.h"
#include "platform/core/guid.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/entry/definition_writers.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {

namespace {

constexpr const char* kListMethod = "quillomar.catalogo_relatorios.listar";
constexpr const char* kInsertMethod = "quillomar.catalogo_relatorios.inserir";
constexpr const char* kChangeMethod = "quillomar.catalogo_relatorios.alterar";
constexpr const char* kDeleteMethod = "quillomar.catalogo_relatorios.excluir";
constexpr const char* kReadMethod = "quillomar.catalogo_relatorios.LerDados";

std::string FieldText(TkuvRecordset& row, const char* field) { return row.GetValue(field).ToString(); }

// Null and empty count as 0; any other number is cut to its low 8 bits, so 0x1FF gives 255.
uint8_t LowByte(const Variant& value) {
  return value.IsNull() || value.IsEmpty() ? 0 : static_cast<uint8_t>(value.ToInt64() & 0xFF);
}

// What listing and finding read alike; the description is the callers'.
void ReadCommonFields(TkuvRecordset& row, TMDOCatalogItem& item) {
  item.Name = FieldText(row, "nome");
  item.Category = FieldText(row, "categoria");
  item.Level = LowByte(row.GetValue("nivel"));
  item.DocType = FieldText(row, "tipo");
  // An empty guid column leaves the GUID already in the item, which matters to FindItem, whose
  // caller may pass a filled record. The fields above are overwritten even by empty text.
  if (std::string guid = FieldText(row, "guid"); !guid.empty()) item.Guid = std::move(guid);
}

// Rewinds before reading, so the caller may hand over the stream at any position.
std::string WholeText(TStream& stream) {
  std::string text(static_cast<size_t>(stream.GetSize()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

struct TReportAttributes {
  std::string Guid, Description;
};

// The attributes of the first "report" below the document element; none
// when there is no such element. A definition that is no XML document (an
// HTML page, say) has none either, so it can still be stored.
TReportAttributes ReadReportAttributes(const std::string& definition) {
  MDModel::TxpObjModelEx xml;
  try {
    xml.LoadMemory(definition);
  } catch (const std::exception&) {
    return {};
  }
  MDModel::TXmlElement report = xml.FirstElementByTagName(xml.DocumentElement(), "report");
  if (!report) return {};
  return {report.Attribute("guid"), report.Attribute("description")};
}

}  // namespace

// The input is looked up at each call and not kept, so one catalogue object can be used both
// inside and outside requests.
std::string TkuvMDOCatalog::CallerUser() const {
  IntfPtr<IkuvInput> input = KuvGetInput();
  return input ? input->UserName() : UserName;
}

std::string TkuvMDOCatalog::CallerGroup() const {
  IntfPtr<IkuvInput> input = KuvGetInput();
  return input ? input->GroupName() : GroupName;
}

void TkuvMDOCatalog::Refresh(const std::string& category, const std::string& key, const std::string& docType,
                             uint8_t level, bool allLevels, bool categoriesOnly) {
  // Cleared before the call: if the listing throws, the former entries are gone too.
  Items.clear();
  LoadItems(category, key, docType, level, allLevels, categoriesOnly);
  std::stable_sort(Items.begin(), Items.end(), [](const auto& a, const auto& b) {
    return CompareTextAscii(a->Item.Name, b->Item.Name) < 0;
  });
}

void TkuvMDOCatalog::LoadItems(const std::string& category, const std::string& key, const std::string& docType,
                               uint8_t level, bool allLevels, bool categoriesOnly) {
  // Names and values are paired by index, so whatever is added to one must be added to the other
  // at the same place.
  std::vector<std::string> names{"usuario", "grupo", "categoria", "somente_categorias"};
  std::vector<Variant> values{Variant(CallerUser()), Variant(CallerGroup()), Variant(category), Variant(categoriesOnly)};
  // Level 0 can itself be asked for, so "all levels" is expressed by leaving the parameter out,
  // not by sending 0.
  if (!allLevels) {
    names.emplace_back("nivel");
    values.emplace_back(static_cast<int32_t>(level));
  }
  names.insert(names.end(), {"tipo", "chave"});
  values.insert(values.end(), {Variant(docType), Variant(key)});
  std::unique_ptr<TkuvClientRecordset> rows = KuvCall(kListMethod, names, values, TargetServer);
  Items.reserve(Items.size() + static_cast<size_t>(rows->RecordCount()));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (!Listed(*rows, categoriesOnly)) continue;
    auto entry = std::make_unique<TMDOCatalogItemCont>();
    ReadCommonFields(*rows, entry->Item);
    entry->Item.Description = FieldText(*rows, "descricao");
    const Variant schedule = rows->GetValue("possui_agendamento");
    // Empty text is sorted out before the conversion and leaves the flag at false; 1 sets it, 0
    // does not.
    if (!schedule.ToString().empty()) entry->Item.HasSchedule = schedule.ToDouble() > 0;
    Items.push_back(std::move(entry));
  }
}

bool TkuvMDOCatalog::Listed(TkuvRecordset& row, bool categoriesOnly) {
  if (!Access || categoriesOnly) return true;
  if (!Access->IsRestricted(CatalogAccessKey(FieldText(row, "guid")))) return true;
  const auto [group, user] = Access->CurrentIdentity();
  return FieldText(row, "grupo_usuario") == group + "\\" + user;
}

// Uses the listing method with a GUID filter. No row leaves the item as it came; with several, the
// last one wins. The schedule flag is not read here.
void TkuvMDOCatalog::FindItem(const std::string& guid, TMDOCatalogItem& item) {
  std::unique_ptr<TkuvClientRecordset> rows =
      KuvCall(kListMethod, std::vector<std::string>{"usuario", "grupo", "guid"},
              std::vector<Variant>{Variant(CallerUser()), Variant(CallerGroup()), Variant(guid)}, TargetServer);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    ReadCommonFields(*rows, item);
    if (std::string description = FieldText(*rows, "descricao"); !description.empty())
      item.Description = std::move(description);
  }
}

// An empty GUID inserts, a filled one changes that entry. An insertion takes the definition's own
// GUID unless newIdentity is set or there is none; then one is created. For a change newIdentity
// has no effect. The item is filled before the call, so it keeps its new GUID and description even
// if the call throws.
void TkuvMDOCatalog::SaveItem(TMDOCatalogItem& item, TStream& definition, bool newIdentity) {
  const std::string text = WholeText(definition);
  // Has to be settled before item.Guid is filled below; afterwards an insertion would look like a
  // change.
  const bool change = !item.Guid.empty();
  TReportAttributes attributes;
  // The definition is parsed only when its GUID or description may be needed.
  if (!change || item.Description.empty()) attributes = ReadReportAttributes(text);
  if (!change)
    item.Guid = newIdentity || attributes.Guid.empty() ? GUIDToString(CreateGUID()) : attributes.Guid;
  if (item.Description.empty()) item.Description = attributes.Description;
  std::vector<Variant> ignored;
  KuvCallValues(change ? kChangeMethod : kInsertMethod,
                std::vector<std::string>{"nome", "categoria", "descricao", "nivel", "guid", "dados", "tipo"},
                std::vector<Variant>{Variant(item.Name), Variant(item.Category), Variant(item.Description),
                                     Variant(static_cast<int32_t>(item.Level)), Variant(item.Guid), Variant(text),
                                     Variant(item.DocType)},
                ignored, TargetServer);
}

std::unique_ptr<TStream> TkuvMDOCatalog::ReadDefinition(const std::string& guid) {
  std::string writerGroup;
  return ReadDefinition(guid, writerGroup);
}

std::unique_ptr<TStream> TkuvMDOCatalog::ReadDefinition(const std::string& guid, std::string& writerGroup) {
  // Sent without names, so the value is matched to the method's parameters by position.
  std::unique_ptr<TkuvClientRecordset> rows = KuvCall(kReadMethod, {}, std::vector<Variant>{Variant(guid)}, TargetServer);
  rows->First();
  // A server whose read answers no writer runs the definition as one of an unknown writer.
  const bool named = !rows->Eof() && rows->FieldIndex("grupo_usuario") >= 0;
  writerGroup = named ? WriterGroupOf(FieldText(*rows, "grupo_usuario")) : std::string();
  // The recordset moves into the stream, so fields such as the writer have to be read before this.
  return std::make_unique<MDModel::TMetaStream>(std::move(rows), "DADOS");
}

void TkuvMDOCatalog::DeleteItem(const std::string& guid) {
  KuvCall(kDeleteMethod, {}, std::vector<Variant>{Variant(guid)}, TargetServer);
}

// The reference points into Items and holds only until the list is next cleared.
TMDOCatalogItemCont& TkuvMDOCatalog::At(int32_t index) {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *Items[static_cast<size_t>(index)];
}

void TkuvMDOCatalog::GetItem(int32_t index, TMDOCatalogItem& item) {
  TMDOCatalogItemCont& entry = At(index);
  // Runs before the copy, so that what a derived catalogue loads on demand reaches the caller and
  // also stays in the list.
  LoadItemDetails(entry);
  item = entry.Item;
}

std::string TkuvMDOCatalog::ItemCategory(int32_t index) { return At(index).Item.Category; }

}  // namespace kuv::Reports
