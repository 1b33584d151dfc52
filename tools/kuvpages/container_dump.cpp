#include "tools/kuvpages/container_dump.h"

#include <vector>

#include "server/common/recordset/recordset.h"

namespace kuv {

using Reports::TMDNTreeNode;

std::string DumpNavigationTree(Reports::TMDNavigationTree& tree) {
  std::string out = "navigation tree:\n";
  // Depth-first with an explicit stack: a read tree may be deep.
  std::vector<std::pair<const TMDNTreeNode*, size_t>> pending;
  const TMDNTreeNode& root = tree.GetRoot();
  for (int32_t i = root.Count() - 1; i >= 0; --i) pending.emplace_back(&root.Child(i), 1);
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    out += std::string(2 * depth, ' ') + "\"" + node->Caption + "\" page " + std::to_string(node->Page) + " y " +
           std::to_string(node->Y) + " kind " + std::to_string(node->Kind) + "\n";
    for (int32_t i = node->Count() - 1; i >= 0; --i) pending.emplace_back(&node->Child(i), depth + 1);
  }
  return out;
}

std::string DumpDrillMap(const Reports::TMDDrillMap& map) {
  std::string out = "drill map: " + std::to_string(map.KeyCount()) + " keys, " + std::to_string(map.Count()) +
                    " entries\n";
  for (int32_t i = 0; i < map.Count(); ++i) {
    const Reports::TMDDrillEntry& entry = map.Entry(i);
    out += "  " + map.EntryName(i) + ": \"" + map.EntryKey(i) + "\" field " + std::to_string(entry.FieldNumber) +
           " records";
    for (int64_t record : entry.Position) out += " " + std::to_string(record);
    out += "\n";
  }
  return out;
}

std::string DumpRecordset(TkuvRecordset& data) {
  std::string out = "data: " + std::to_string(data.RecordCount()) + " records, fields";
  for (int32_t i = 0; i < data.FieldCount(); ++i) out += (i ? ", " : " ") + data.FieldDef(i).Name();
  out += "\n";
  for (data.First(); !data.Eof(); data.Next()) {
    out += " ";
    for (int32_t i = 0; i < data.FieldCount(); ++i) out += (i ? " | " : " ") + data.GetValueByIndex(i).ToString();
    out += "\n";
  }
  return out;
}

}  // namespace kuv
