#pragma once
// The legacy report list of the server: "reports.inf" and "reports_help.inf"
// in the "appmap" folder beside the host (Windows-1252 texts).
//
// reports.inf, line by line (each trimmed of blanks; empty lines skipped):
//
//   [CATEGORIES]            each following line is the next category text,
//   key=text                numbered 0, 1, 2 in line order (the key is not
//                           used; a line without "=" is the text itself)
//   [n]                     n a non-negative integer: report n; any other
//   Name=..., Description=...,  section is skipped with its lines. Keys
//   Category=n, Module=..., Library=...  compare ignoring ASCII case; the
//                           last line of a key wins
//
// Values in single quotes lose them (Category excepted); category texts
// expand their caption macros word by word, names and descriptions whole.
//
// reports_help.inf: "[n]" followed by report n's help text, every byte up to
// the next "[" (line breaks included); the text goes to the first report n.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

struct ItemDef {
  int32_t Number = 0;
  int32_t Category = -1;  // -1: none given, or not a number
  std::string Name, Description, Help, Module, Library;
};

struct TRInfo {
  std::vector<std::string> Categories;
  std::vector<ItemDef> Items;

  // The category's text; empty for a number without a category line.
  std::string CategoryText(int32_t category) const;
  // The first report of that number, or null.
  const ItemDef* FindItem(int32_t number) const;
};

void ParseLegacyReports(const std::string& text, TRInfo& info);
void ParseLegacyHelp(const std::string& text, TRInfo& info);

// Both files of the folder (ending in "/"). A missing or unreadable
// reports.inf gives what could be read; a missing reports_help.inf raises
// "Arquivo de ajuda não encontrado: appmap/reports_help.inf".
TRInfo LoadLegacyCatalog(const std::string& folder);

}  // namespace kuv
