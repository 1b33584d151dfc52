#pragma once
// The script of a serialize query: one insert per table the class writes,
// the key table's insert returning the generated key that the dependent
// tables' inserts read.
#include <string>

namespace kuv::MDModel {

class TMDO;
class TMDProcessor;

// parentClass and parentKeyRef are given for a nested collection: its rows
// take the parent's key from the parent's insert. cls receives the class
// the members belong to.
void SerializationScript(TMDProcessor& query, TMDO* parentClass, const std::string& prefix, std::string& text,
                         TMDO*& cls, const std::string& parentKeyRef);

}  // namespace kuv::MDModel
