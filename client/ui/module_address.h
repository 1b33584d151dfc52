#pragma once
// Module addresses ("target,document&parameters") and the location part of
// state texts ("[{key}{frame name}{address}]"), written and read.
#include <string>
#include <string_view>

namespace kuv {

struct TModuleAddress {
  std::string Target;    // "_self", "_blank", a frame's name, or empty
  std::string Document;  // the document module's address
  std::string Params;    // from the first "&" on, "&" included; empty without one
};

// Only the text before the first "&" is searched for the comma; a comma with
// a "." before it does not split. Without a target part, an address that
// begins with "_" is its own target (parameters included).
TModuleAddress ParseModuleAddress(std::string_view address);

struct TLocation {
  std::string Key;   // the key the document was opened with
  std::string Name;  // the frame's name
  std::string Address;
};

// "[{key}{name}{address}]".
std::string FormatLocation(const TLocation& location);
// Reads up to three parts between balanced braces from any text; parts that
// are missing or never closed stay empty. Answers how many parts were read.
int ParseLocation(std::string_view text, TLocation& location);

}  // namespace kuv
