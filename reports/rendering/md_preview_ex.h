#pragma once
// TMDPreviewEx: the report preview with the one open document table that
// the renderer lays rows into.
#include <memory>

#include "reports/rendering/md_doc_table.h"
#include "reports/rendering/md_preview.h"

namespace kuv::Reports {

class TMDPreviewEx : public TMDPreview {
 public:
  ~TMDPreviewEx() override;
  // Ends the open table, then opens a new one at (x, y).
  TMDDocTable& BeginTable(int32_t x, int32_t y, IMDBorderTableStyle* borderStyle, int32_t columnCount);
  // Draws the pending row and the frame and frees the table; answers the
  // frame's extra height (0 without an open table).
  int32_t EndTable();
  TMDDocTable* Table() const { return table_.get(); }
  // Puts a table back as the open one (a rollback), undrawn.
  void SetTable(std::unique_ptr<TMDDocTable> table) { table_ = std::move(table); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPreviewEx");
    TMDPreview::AddClassNames(names);
  }

 private:
  std::unique_ptr<TMDDocTable> table_;
};

}  // namespace kuv::Reports
