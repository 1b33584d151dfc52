#pragma once
// TColumnEx: the data grid's column. A ContentFormat is HTML-subset text
// with "${FIELD}" words that the grid draws in each of the column's cells;
// AutoHeight draws the field's own text that way and sizes rows to fit it.
// Restoring defaults (when a field is bound to a default column) turns
// AutoHeight on for fields longer than 30 characters and restores nothing else.
#include <memory>
#include <string>

#include "client/grids/hl_grid_columns.h"

namespace kuv {

// Fields longer than this get automatic row heights.
constexpr int32_t kAutoHeightFieldSize = 30;

class TColumnEx : public TColumn {
 public:
  using TColumn::TColumn;

  const std::string& ContentFormat() const { return contentFormat_; }
  void SetContentFormat(const std::string& format);
  bool AutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool value);
  void RestoreDefaults() override;

 private:
  std::string contentFormat_;
  bool autoHeight_ = false;
};

// The data grid's column collection: its columns are TColumnEx.
class TColumnsEx : public THLGridColumns {
 public:
  using THLGridColumns::THLGridColumns;

 protected:
  std::unique_ptr<TColumn> CreateColumn(bool stored) override { return std::make_unique<TColumnEx>(*this, stored); }
};

}  // namespace kuv
