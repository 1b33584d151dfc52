/*
 * Builds a display entry from a field definition, lets hooks change it, then settles what depends
 * on their changes. Read copies the definition, runs the visibility hook, Prepare and the record
 * hook in that order, and only afterwards writes the required flag back and resolves the lookup.
 * ReadLookupWidths therefore works on the lookup name and fields as the hooks left them. The
 * definition is output as well as input: its required bit, its lookup source and, for lookups that
 * are not fixed lists, its key, code and display fields are overwritten.
 */
#include "client/methodframe/field_info_reader.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

#include "client/methodviews/interface_known.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/interfaces/lookup_list.h"

namespace kuv {

namespace {

constexpr uint16_t kFieldInfoGroupToggleBit = 0x0004;
constexpr uint16_t kFieldInfoKeepCaseBit = 0x0800;
constexpr std::string_view kPrintListPrefix = "prnlist:";
constexpr int32_t kMaxLookupWidth = 100;

bool StartsWithText(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && AnsiSameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

uint8_t Bit(uint16_t flags, uint16_t bit) { return (flags & bit) != 0 ? 1 : 0; }

// Kind 4 of a definition is shown as kind 6 (a popup check list).
uint8_t DisplayKindOf(uint8_t definedKind) { return definedKind == 4 ? 6 : definedKind; }

}  // namespace

std::string InterfaceLibraryOf(const std::string& fullName) {
  size_t dot = fullName.rfind('.');
  return dot == std::string::npos ? std::string() : fullName.substr(0, dot);
}

// The text must already start with the list prefix, because that many characters are cut off
// unchecked. "list:'1','SP';'2','abc';'3','R'" has "abc" as its longest caption and gives 1 + 3 =
// 4; a list without items gives 1.
int32_t FixedListWidth(const std::string& listText) {
  TLookupList list;
  ParseLookupValues(std::string_view(listText).substr(kLookupListPrefix.size()), list);
  size_t longest = 0;
  for (int i = 0; i < list.Count(); ++i) longest = std::max(longest, list.GetItem(i).Caption.size());
  return 1 + static_cast<int32_t>(longest);
}

// The first line with the key wins, in any letter case, and the value is everything after the
// first "=": "visible=ATIVOS = 1" gives "ATIVOS = 1".
std::string VisibleExpressionOf(const std::string& auxText) {
  constexpr std::string_view kKey = "VISIBLE=";
  std::istringstream lines(auxText);
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at the line feed only, so the carriage return of a CR LF ending would
    // otherwise stay in the expression.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWithText(line, kKey)) return line.substr(kKey.size());
  }
  return {};
}

TFieldInfo TFieldInfoReader::Read(TKUVSymbolDef& def) const {
  TFieldInfo info;
  info.Name = def.Name();
  info.HasCustomEditor = HasCustomEditor && HasCustomEditor(info.Name) ? 1 : 0;
  info.Caption = def.GetCaption();
  info.LookupName = def.LookupSource;
  info.LookupKeyField = def.LookupKey;
  info.LookupCodeField = def.LookupCode;
  info.LookupDisplayField = def.LookupDisplay;

  info.Visible = Bit(def.Flags, kSymbolVisible);
  info.GroupToggle = Bit(def.Flags, kFieldInfoGroupToggleBit);
  info.Required = Bit(def.Flags, kSymbolRequired);
  info.ReadOnly = Bit(def.Flags, kSymbolReadOnly);
  // Taken before any hook runs, so the defined state stays readable when OnGetVisible or the group
  // toggle changes Visible.
  info.DefinedVisible = info.Visible;
  info.KeepCase = Bit(def.Flags, kFieldInfoKeepCaseBit);
  info.Size = def.Size();
  info.Decimals = def.Decimals();
  info.DataType = def.DataType();
  info.GroupName = def.GetGroupName();

  info.Kind = DisplayKindOf(def.EditorKind);
  info.GroupStyle = def.GetGroupStyle();
  info.RecordTypeName = def.TypeName();

  // This tests the display kind, so a record defined as kind 4 counts as 6 and keeps its label. It
  // runs before the hooks; a hook that changes Kind must set HasLabel itself.
  bool recordWithoutLabel = info.DataType == 'R' && (info.Kind <= 3 || info.Kind == 8);
  info.HasLabel = info.HasCustomEditor || recordWithoutLabel ? 0 : 1;

  // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
  info.InlineHint = def.Hint.rfind("<$>", 0) == 0 ? 1 : 0;
  info.HintIsExpression = def.Hint.rfind('=', 0) == 0 ? 1 : 0;
  if (info.HintIsExpression) info.HintExpression = def.Hint.substr(1);
  info.Hint = def.Hint;
  info.VisibleExpression = VisibleExpressionOf(def.AuxText);
  info.EnabledExpression = def.EnabledExpression;
  info.Order = def.Order;
  info.Options = def.AuxText;
  info.Mask = def.Mask;

  if (OnGetVisible) {
    bool visible = info.Visible != 0;
    OnGetVisible(info.Name, visible);
    info.Visible = visible ? 1 : 0;
  }
  Prepare(info);
  if (!RecordName.empty() && OnGetRecordFieldInfo) {
    // The hook gets a copy because it may change the name; such a change is dropped after the
    // call.
    std::string recordName = RecordName;
    OnGetRecordFieldInfo(recordName, info);
  }

  def.Flags = static_cast<uint16_t>(info.Required ? def.Flags | kSymbolRequired : def.Flags & ~kSymbolRequired);

  // Reset after the hooks, so only the prefix of the final lookup name decides whether the list is
  // fixed.
  info.FixedList = 0;
  if (!info.LookupName.empty()) ReadLookupWidths(info, def);

  // Must stay after the hooks: a group toggle field remains hidden even if one of them made it
  // visible.
  if (def.Flags & kFieldInfoGroupToggleBit) info.Visible = 0;
  // The name may have been qualified by now, so the next Read of this definition starts from the
  // full name.
  def.LookupSource = info.LookupName;
  info.HasLookup = info.LookupName.empty() ? 0 : 1;
  return info;
}

void TFieldInfoReader::ReadLookupWidths(TFieldInfo& info, TKUVSymbolDef& def) const {
  info.LookupWidth = 0;
  info.LookupCodeWidth = 0;
  if (StartsWithText(info.LookupName, kLookupListPrefix)) {
    info.LookupWidth = FixedListWidth(info.LookupName);
    info.FixedList = 1;
    return;
  }
  if (StartsWithText(info.LookupName, kPrintListPrefix)) {
    info.LookupWidth = 50;
    info.FixedList = 1;
    return;
  }
  def.LookupKey = info.LookupKeyField;
  def.LookupCode = info.LookupCodeField;
  def.LookupDisplay = info.LookupDisplayField;
  // These defaults stand when the name remains unknown or the lookup's results lack the field.
  info.LookupWidth = 60;
  if (!info.LookupCodeField.empty()) info.LookupCodeWidth = 15;

  // A name the registry does not know is taken as one of the record type's
  // library, else of the bound view's library.
  std::string name = info.LookupName;
  // Each pass builds on info.LookupName, not on the previous candidate, so a failed library is
  // replaced instead of stacked. The loop can end with an untested candidate, hence the second
  // InterfaceKnown test below it.
  for (const std::string* owner : std::initializer_list<const std::string*>{&info.RecordTypeName, &ViewTransaction}) {
    if (InterfaceKnown(name)) break;
    std::string library = InterfaceLibraryOf(*owner);
    if (!library.empty()) name = library + "." + info.LookupName;
  }
  if (!InterfaceKnown(name)) return;
  info.LookupName = name;
  auto results = TKUVSymbolDefs::CreateForInterface(name, kResultKind, false);
  // Overwrites the default only for a field found in the results, and caps it: a size of 250 gives
  // 100.
  auto sizeOf = [&results](const std::string& field, int32_t& width) {
    if (field.empty() || results->IndexOf(field) < 0) return;
    width = std::min<int32_t>(results->SymbolByName(field).Size(), kMaxLookupWidth);
  };
  sizeOf(info.LookupDisplayField, info.LookupWidth);
  sizeOf(info.LookupCodeField, info.LookupCodeWidth);
}

void TFieldInfoReader::Prepare(TFieldInfo& info) const {
  if (OnGetFieldInfo) OnGetFieldInfo(info);
  if (PrepareFieldInfo) PrepareFieldInfo(info);
}

}  // namespace kuv
