/*
 * Reads the old report list into a TRInfo in two passes over text held in memory.
 * ParseLegacyReports builds the categories and items, then ParseLegacyHelp attaches help to items
 * that already exist, so the order of the two matters: help for a report not yet listed is
 * dropped. Both take report numbers through ReportNumberOf, so they agree on which brackets count.
 * LoadLegacyCatalog runs them in that order on the files of a folder and tolerates a failing list
 * but not a missing help file.
 */
#include "reports/methods/legacy_catalog.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {
namespace {

// The mode that expands a category text part by part.
constexpr int kWordByWord = kMacroCaptionPath;

// Without leading and trailing blanks and control characters.
std::string_view TrimmedLine(std::string_view text) {
  // The casts to unsigned char matter where char is signed: an accented Windows-1252 byte such as
  // 0xE3 would be negative there and be trimmed as a blank.
  size_t start = 0, end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(start, end - start);
}

// Strips one surrounding pair only. The size test keeps a lone quote from being taken as both
// ends.
std::string Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The whole text must be a number that fits: "12x" and 3000000000 give nothing. The plus sign is
// removed by hand because from_chars does not accept one.
std::optional<int32_t> IntegerOf(std::string_view text) {
  text = TrimmedLine(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> ReportNumberOf(std::string_view bracketed) {
  std::optional<int32_t> n = IntegerOf(bracketed);
  return n && *n >= 0 ? n : std::nullopt;
}

// Keys outside this list are ignored. Category is not unquoted, so '3' in quotes is no number and
// gives -1.
void SetItemValue(ItemDef& item, std::string_view key, std::string_view value) {
  if (SameTextAscii(key, "Name")) item.Name = ExpandMacroCaption(Unquoted(value));
  else if (SameTextAscii(key, "Description")) item.Description = ExpandMacroCaption(Unquoted(value));
  else if (SameTextAscii(key, "Category")) item.Category = IntegerOf(value).value_or(-1);
  else if (SameTextAscii(key, "Module")) item.Module = Unquoted(value);
  else if (SameTextAscii(key, "Library")) item.Library = Unquoted(value);
}

// Where the lines of reports.inf go.
enum class TSection { None, Categories, Report };

}  // namespace

std::string TRInfo::CategoryText(int32_t category) const {
  return category >= 0 && static_cast<size_t>(category) < Categories.size() ? Categories[category] : std::string();
}

// The pointer refers into Items, so adding items afterwards can leave it dangling.
const ItemDef* TRInfo::FindItem(int32_t number) const {
  for (const ItemDef& item : Items)
    if (item.Number == number) return &item;
  return nullptr;
}

void ParseLegacyReports(const std::string& text, TRInfo& info) {
  TSection section = TSection::None;
  size_t start = 0;
  while (start < text.size()) {
    // Without a final line break find gives npos, and min turns that into the end of the text, so
    // the last line is still read.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = TrimmedLine(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // With "[10]" close is 3 and the inner length 2. If the bracket is never closed, the rest of
      // the line is taken, so "[10" still opens report 10.
      const std::string_view inner = line.substr(1, close == line.npos ? line.npos : close - 1);
      // Resetting first makes the lines of an unrecognised section fall through both branches
      // below.
      section = TSection::None;
      if (SameTextAscii(inner, "CATEGORIES")) {
        section = TSection::Categories;
      } else if (std::optional<int32_t> number = ReportNumberOf(inner)) {
        section = TSection::Report;
        // A repeated number adds a second item. The Report section is entered only here, together
        // with a new item, so Items.back() below always exists.
        info.Items.emplace_back().Number = *number;
      }
      continue;
    }
    const size_t equals = line.find('=');
    if (section == TSection::Categories) {
      // Numbering is by position, so "key=" still adds an empty text and keeps the later numbers
      // in place.
      const std::string_view value = equals == line.npos ? line : line.substr(equals + 1);
      info.Categories.push_back(ExpandMacroCaption(Unquoted(TrimmedLine(value)), kWordByWord));
    } else if (section == TSection::Report && equals != line.npos) {
      SetItemValue(info.Items.back(), TrimmedLine(line.substr(0, equals)), TrimmedLine(line.substr(equals + 1)));
    }
  }
}

void ParseLegacyHelp(const std::string& text, TRInfo& info) {
  auto give = [&info](std::string_view bracketed, std::string help) {
    const std::optional<int32_t> number = ReportNumberOf(bracketed);
    if (!number) return;
    for (ItemDef& item : info.Items)
      if (item.Number == *number) {
        item.Help = std::move(help);
        return;
      }
  };
  std::string bracketed, collected;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = std::min(text.find('[', position), text.size());
    collected.append(text, position, open - position);
    if (open == text.size()) break;
    // Text is delivered when the next bracket opens, so it belongs to the previous one. On the
    // first round bracketed is still empty, which is no number, and the text before any bracket is
    // dropped.
    give(bracketed, std::move(collected));
    collected.clear();
    const size_t close = std::min(text.find(']', open + 1), text.size());
    bracketed = text.substr(open + 1, close - open - 1);
    position = close + 1;
  }
  // The last section has no following bracket, so its text is delivered here.
  give(bracketed, std::move(collected));
}

TRInfo LoadLegacyCatalog(const std::string& folder) {
  TRInfo info;
  try {
    // Parsing fills info in place, so entries added before a failure survive the catch.
    ParseLegacyReports(ReadFileBytes(folder + "reports.inf"), info);
  } catch (const std::exception&) {
    // A missing or unreadable list gives what was read.
  }
  if (!FileExists(folder + "reports_help.inf"))
    throw Exception(std::string("Arquivo de ajuda não encontrado: appmap/reports_help.inf"_w));
  ParseLegacyHelp(ReadFileBytes(folder + "reports_help.inf"), info);
  return info;
}

}  // namespace kuv
