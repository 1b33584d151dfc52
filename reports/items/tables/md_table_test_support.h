#pragma once
// Tests only: tables made by hand and their designer picture's texts.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/recording_dc.h"
#include "reports/items/tables/md_table_factory.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports::Testing {

// A table on no page, with the creator's reference.
struct TTableHolder {
  TTableHolder() : table(new TMDTableLayout), hold(static_cast<IMDDataArea*>(table)) {}
  TMDTableLayout* operator->() const { return table; }
  TMDTableLayout& operator*() const { return *table; }
  TMDTableLayout* table;
  IntfPtr<IMDDataArea> hold;
};

// Items named after the area: "c0", "c1" ... in cols, "r0" in rows,
// "d0" in data, "x0" in datacols.
inline void FillTable(TMDTableLayout& table, int32_t cols, int32_t rows, int32_t data, int32_t dataCols) {
  const std::pair<int32_t, int32_t> areas[] = {{acCols, cols}, {acRows, rows}, {acData, data}, {acDataCols, dataCols}};
  for (const auto& [code, count] : areas)
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = std::string(1, "crdx"[code - acCols]) + std::to_string(i);
      table.AddItem("vendas." + name, name, code, -1);
    }
}

// The texts the picture draws, in order.
inline std::vector<std::string> PaintedTexts(TMDTableLayout& table) {
  TRecordingDC dc;
  table.PaintTo(dc, 0, 0);
  std::vector<std::string> texts;
  for (const std::string& call : dc.Calls()) {
    const size_t open = call.find(" \"");
    if (call.rfind("TextOut", 0) != 0 || open == std::string::npos) continue;
    texts.push_back(call.substr(open + 2, call.find('"', open + 2) - open - 2));
  }
  return texts;
}

inline void RegisterTableFactory() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPageItemFactory(std::make_unique<TMDTableFactory>()); });
}

}  // namespace kuv::Reports::Testing
