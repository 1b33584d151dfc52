#pragma once
// The texts check lists read and write: inline lists ("list:" and
// "prnlist:" lookups of single-quoted key, text pairs), the key list a text
// field stores ("(1,2)", "('A','B')"), the record type that holds the keys
// of a record field, and the search filter typed text becomes.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/field_type.h"

namespace kuv {

// A lookup that is a list of items rather than a transaction.
bool IsListLookup(const std::string& lookup);
// Calls back with each pair of single-quoted items (key, text); text outside
// quotes is ignored and an unpaired last item dropped.
void ForEachListItem(const std::string& lookup,
                     const std::function<void(const std::string& key, const std::string& text)>& fn);
// The keys of a stored key list: a value longer than two characters loses
// its parentheses; items are split at commas outside double quotes and each
// loses one enclosing pair of double or single quotes.
std::vector<std::string> SplitKeyList(const std::string& value);
// "kuvsystem.internaltypes.integerarray" and its kin for a key field's type;
// empty for a type no array holds.
std::string KeyArrayType(TFieldType keyType);
// (poslowercase("x",DISPLAY)>0) or (poslowercase("x",CODE)>0), for the
// fields that are named.
std::string SearchFilter(const std::string& text, const std::string& displayField, const std::string& codeField);

}  // namespace kuv
