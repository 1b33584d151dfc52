#pragma once
// The "$" references of field texts: "$table." names a table of the
// object ("$." the field's own table) and "${attribute}" an attribute of
// the object; both become the table's alias in the level's session.
#include <string>
#include <string_view>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDProcessor;

class TMDOAttribute;

// The key of the attribute's table: its TableKey, else its table name when
// that is a key (holds "%"), else its object's key, "%" and its table name.
std::string AttributeTableKey(const TMDOAttribute& attribute);
// The names a field text writes between "${" and "}", in order. Raises
// "Unterminated ${Attribute} expression".
TStringList AttributeReferences(std::string_view fieldText);
// The alias of a table key: its translation when it holds "%", else the key.
std::string TableAlias(const TMDProcessor& level, std::string_view tableKey);
// Expression with its references resolved; every table key used is added
// to tables (when given). A plain column name (no "$", starting with a
// letter or "_") is qualified by the alias of tableKey. Raises
// "Unterminated $TableName expression", "Unterminated ${Attribute}
// expression" and "Attribute <name> used in field expression not found".
std::string ExpandReferences(const TMDProcessor& level, const std::string& tableKey, const std::string& expression,
                             TStringList* tables, const std::string& objectName);

}  // namespace kuv::MDModel
