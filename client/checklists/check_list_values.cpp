/*
 * Turns lookup texts, stored key lists, key field types and typed search text into the forms a
 * check list works with, sharing no state between calls. The two parsers treat quotes differently:
 * ForEachListItem knows single quotes only, while SplitKeyList shields commas inside double quotes
 * only and then strips either kind. SearchFilter leaves the quoting of its text to FilterLiteral.
 */
#include "client/checklists/check_list_values.h"

#include "server/common/expr/expr_text.h"

namespace kuv {

bool IsListLookup(const std::string& lookup) {
  return lookup.rfind("list:", 0) == 0 || lookup.rfind("prnlist:", 0) == 0;
}

void ForEachListItem(const std::string& lookup,
                     const std::function<void(const std::string& key, const std::string& text)>& fn) {
  std::vector<std::string> items;
  // Each search resumes behind the closing quote, so a closing quote is not taken for the next
  // opening one; an opening quote without a partner ends the scan and its text is dropped.
  for (size_t open = lookup.find('\''); open != std::string::npos; open = lookup.find('\'', open)) {
    size_t close = lookup.find('\'', open + 1);
    if (close == std::string::npos) break;
    items.push_back(lookup.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  for (size_t i = 0; i + 1 < items.size(); i += 2) fn(items[i], items[i + 1]);
}

namespace {

std::string UnquotedListItem(std::string item) {
  size_t first = item.find_first_not_of(' ');
  size_t last = item.find_last_not_of(' ');
  item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
  // Spaces outside the quotes are gone by now, those inside stay: " 'A ' " gives "A ". The size
  // test keeps a lone quote from counting as a pair.
  if (item.size() >= 2 && (item.front() == '"' || item.front() == '\'') && item.back() == item.front())
    item = item.substr(1, item.size() - 2);
  return item;
}

}  // namespace

std::vector<std::string> SplitKeyList(const std::string& value) {
  std::string text = value.size() > 2 ? value.substr(1, value.size() - 2) : value;
  std::vector<std::string> keys;
  std::string item;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      keys.push_back(UnquotedListItem(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // An empty text gives no keys, but a comma at the end gives an empty last key: "(A,)" becomes
  // "A" and "".
  if (!item.empty() || !keys.empty()) keys.push_back(UnquotedListItem(item));
  return keys;
}

std::string KeyArrayType(TFieldType keyType) {
  switch (keyType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc: return "kuvsystem.internaltypes.integerarray";
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return "kuvsystem.internaltypes.floatarray";
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString: return "kuvsystem.internaltypes.stringarray";
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return "kuvsystem.internaltypes.datearray";
    default: return {};
  }
}

std::string SearchFilter(const std::string& text, const std::string& displayField, const std::string& codeField) {
  const std::string literal = FilterLiteral(text);
  std::string filter;
  // With neither field named the filter stays empty.
  for (const std::string* field : {&displayField, &codeField}) {
    if (field->empty()) continue;
    if (!filter.empty()) filter += " or ";
    filter += "(poslowercase(" + literal + "," + *field + ")>0)";
  }
  return filter;
}

}  // namespace kuv
