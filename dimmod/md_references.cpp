/*
 * Finds and replaces the "$" references in field texts. ExpandReferences turns each reference into
 * a table key, notes the key in the caller's list and writes its alias into the text. It relies on
 * AttributeTableKey for the key of a named attribute and on TableAlias for the alias, while
 * AttributeReferences only lists names and looks nothing up.
 */
#include "dimmod/md_references.h"

#include <algorithm>

#include "dimmod/md_attribute.h"
#include "dimmod/md_object.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_translate.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/custom_scanner.h"

namespace kuv::MDModel {

namespace {

// The list may be null when the caller wants just the text. A key already listed is not added
// again.
void NoteTable(TStringList* tables, const std::string& key) {
  if (tables && !Listed(*tables, key)) tables->push_back(key);
}

}  // namespace

std::string AttributeTableKey(const TMDOAttribute& attribute) {
  if (!attribute.TableKey.empty() || attribute.TableName.empty()) return attribute.TableKey;
  // Object files name the table by its key already.
  if (attribute.TableName.find('%') != std::string::npos) return attribute.TableName;
  return attribute.GetMDO().Key + "%" + attribute.TableName;
}

std::string TableAlias(const TMDProcessor& level, std::string_view tableKey) {
  return TranslateIfPercent(*level.Session, tableKey);
}

TStringList AttributeReferences(std::string_view fieldText) {
  TStringList names;
  // Repeats are kept and "$table." references passed over: "${a} + $t.b + ${a}" gives "a" twice.
  for (size_t pos = fieldText.find("${"); pos != std::string_view::npos; pos = fieldText.find("${", pos)) {
    const size_t end = fieldText.find('}', pos);
    if (end == std::string_view::npos) throw Exception("Unterminated ${Attribute} expression");
    names.emplace_back(fieldText.substr(pos + 2, end - pos - 2));
    pos = end + 1;
  }
  return names;
}

std::string ExpandReferences(const TMDProcessor& level, const std::string& tableKey, const std::string& expression,
                             TStringList* tables, const std::string& objectName) {
  if (expression.find('$') == std::string::npos) {
    // Only the first token decides: with alias T1, "VALOR" becomes "T1.VALOR", while a text
    // starting with a number comes back unchanged and notes no table.
    if (tableKey.empty() || FirstTokenKind(expression) != tkIdentifier) return expression;
    NoteTable(tables, tableKey);
    return TableAlias(level, tableKey) + "." + expression;
  }
  std::string text = expression;
  // The scan goes on after each replacement, so that an alias or a column
  // text holding "$" is never expanded again.
  size_t pos = text.find('$');
  while (pos != std::string::npos) {
    std::string replacement;
    size_t end = 0;
    if (pos + 1 < text.size() && text[pos + 1] == '{') {
      end = text.find('}', pos);
      if (end == std::string::npos) throw Exception("Unterminated ${Attribute} expression");
      const std::string name = text.substr(pos + 2, end - pos - 2);
      TMDOAttribute* attribute = level.Universe->FindAttribute(objectName + "." + name, false);
      if (!attribute) throw Exception("Attribute " + name + " used in field expression not found");
      const std::string key = AttributeTableKey(*attribute);
      NoteTable(tables, key);
      replacement = TableAlias(level, key) + "." + attribute->GetFieldName();
      // Steps past the brace so that it is replaced too. The other branch leaves end on the dot,
      // which then parts alias and column.
      ++end;
    } else {
      end = text.find('.', pos);
      if (end == std::string::npos) throw Exception("Unterminated $TableName expression");
      const std::string name = text.substr(pos + 1, end - pos - 1);
      // For object "o", "$.QT" uses tableKey and "$T.QT" uses "o%T"; without an object name "T"
      // itself is the key.
      const std::string key = name.empty() ? tableKey : objectName.empty() ? name : objectName + "%" + name;
      NoteTable(tables, key);
      replacement = TableAlias(level, key);
    }
    text.replace(pos, end - pos, replacement);
    pos = text.find('$', pos + replacement.size());
  }
  return text;
}

}  // namespace kuv::MDModel
