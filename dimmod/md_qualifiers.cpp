#include "dimmod/md_qualifiers.h"

#include "dimmod/md_measure_levels.h"
#include "dimmod/md_method_params.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

bool OpensBlock(std::string_view text, size_t at, std::string_view opener) {
  return SameTextAscii(text.substr(at, opener.size()), opener);
}

// A block left out takes the blanks before it along: "sum(x) {l: a}" is
// "sum(x)", the text of the call alone, not an expression around it.
void DropTrailingBlanks(std::string& out) {
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r' || out.back() == '\n'))
    out.pop_back();
}

// Copies text leaving out the blocks that start with opener outside
// parentheses; such a block ends at the first "}" outside parentheses.
std::string WithoutBlocks(std::string_view text, std::string_view opener) {
  std::string out;
  int depth = 0;
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    if (!inside && depth == 0 && OpensBlock(text, i, opener)) {
      inside = true;
      DropTrailingBlanks(out);
    }
    if (!inside)
      out += c;
    else if (depth == 0 && c == '}')
      inside = false;
    if (c == ')') --depth;
  }
  return out;
}

void AddTrimmed(TStringList& list, std::string_view item) { list.emplace_back(TrimBlanks(item)); }

}  // namespace

void ExtractQualifierItems(char key, std::string_view text, TStringList& list) {
  const char opener[2] = {key, ':'};
  bool collecting = false;
  std::string pending;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') {
      collecting = false;
    } else if (collecting) {
      if (c == ',') {
        AddTrimmed(list, pending);
        pending.clear();
      } else {
        pending += c;
      }
    } else if (c == '{' && SameTextAscii(text.substr(i + 1, 2), std::string_view(opener, 2))) {
      collecting = true;
      i += 2;
    }
  }
  if (!pending.empty()) AddTrimmed(list, pending);
}

std::string RemoveLevelQualifier(std::string_view text) { return WithoutBlocks(text, "{l:"); }

std::string RemoveQualifiers(std::string_view text) { return WithoutBlocks(text, "{"); }

std::string RemoveFilterQualifier(std::string_view text, bool enabled) {
  if (!enabled) return std::string(text);
  std::string out;
  int depth = 0;
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '{') ++depth;
    if (!inside && OpensBlock(text, i, "{f:")) {
      inside = true;
      DropTrailingBlanks(out);
    }
    if (!inside) out += c;
    if (c == '}' || c == ')') {
      --depth;
      if (inside && c == '}' && depth == 0) inside = false;
    }
  }
  return out;
}

namespace {

// A level word: an optional sign ("-" excludes the level and ignores the
// filter), an optional direction and the level's name.
struct TLevelWord {
  bool Exclude = false;
  std::string Direction;
  std::string Name;
};

TLevelWord ReadLevelWord(std::string_view word) {
  TLevelWord level;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    level.Exclude = word[0] == '-';
    word.remove_prefix(1);
  }
  if (!word.empty() && (word[0] == '<' || word[0] == '>')) {
    level.Direction = word.substr(0, 1);
    word.remove_prefix(1);
  }
  level.Name = TrimBlanks(word);
  return level;
}

bool IsFilterOption(std::string_view option) {
  return option.size() == 7 && (option[0] == '+' || option[0] == '-') && option.substr(1) == "filter";
}

}  // namespace

void ParseMeasureLevels(std::string_view text, TMDMeasureLevelList& list) {
  TStringList items;
  ExtractQualifierItems('l', text, items);
  for (const std::string& item : items) {
    std::string_view rest = TrimBlanks(item);
    if (rest.empty()) continue;
    std::string_view option;
    const auto blank = rest.find(' ');
    if (blank != std::string_view::npos) {
      option = TrimBlanks(rest.substr(blank + 1));
      rest = rest.substr(0, blank);
    }
    const TLevelWord word = ReadLevelWord(rest);
    // Each level is one column of the level's table: a level named twice
    // would only reach the database as a column written twice. Two blocks
    // join their last and first items, so a level named again in the next
    // block stands where an option would.
    bool repeated = !option.empty() && !IsFilterOption(option) &&
                    SameTextAscii(ReadLevelWord(option.substr(0, option.find(' '))).Name, word.Name);
    for (int i = 0; i < list.Count() && !repeated; ++i) repeated = SameTextAscii(list.Item(i).LevelName, word.Name);
    if (repeated) throw Exception(std::string("Nível repetido na medida: "_w) + word.Name);
    TMDMeasureLevel& level = list.AddLevel();
    level.LevelName = word.Name;
    level.Direction = word.Direction;
    level.Exclude = word.Exclude;
    level.IgnoreFilter = IsFilterOption(option) ? option[0] == '-' : word.Exclude;
  }
}

void ParseMethodParams(std::string_view text, TMDMethodParamList& list) {
  TStringList items;
  ExtractQualifierItems('p', text, items);
  for (const std::string& item : items) {
    const auto equal = item.find('=');
    const std::string name(TrimBlanks(std::string_view(item).substr(0, equal)));
    if (list.FindParam(name)) continue;
    TMDMethodParam& param = list.AddParam();
    param.Name = name;
    if (equal != std::string::npos) param.Value = std::string(TrimBlanks(std::string_view(item).substr(equal + 1)));
  }
}

bool ExtractRelationItems(std::string_view text, TStringList& list) {
  const size_t before = list.size();
  ExtractQualifierItems('r', text, list);
  if (list.size() > before) return true;
  ExtractQualifierItems('b', text, list);
  return false;
}

void ExtractTableItems(std::string_view text, TStringList& list) { ExtractQualifierItems('t', text, list); }

void AppendFilterQualifier(std::string_view name, std::string& text) {
  if (name.substr(0, 2) != "f:") return;
  if (!text.empty()) text += " and ";
  text += "(" + std::string(name.substr(2)) + ")";
}

}  // namespace kuv::MDModel
