#pragma once
// TStringGrid: a grid whose cells hold texts (and an object pointer each);
// the editor reads and writes the cells directly.
#include <string>
#include <vector>

#include "platform/controls/custom_grid.h"

namespace kuv {

class TStringGrid : public TCustomGrid {
 public:
  // Cells outside the grid read as empty and raise on writing.
  std::string Cells(int32_t col, int32_t row) const;
  void SetCells(int32_t col, int32_t row, const std::string& text);
  void* Objects(int32_t col, int32_t row) const;
  void SetObjects(int32_t col, int32_t row, void* object);
  // The texts of one row, or nothing outside the grid.
  std::vector<std::string> RowTexts(int32_t row) const;

  void SetColCount(int32_t count) override;
  void SetRowCount(int32_t count) override;
  void DeleteRow(int32_t row) override;
  std::string GetEditText(int32_t col, int32_t row) override { return Cells(col, row); }
  void SetEditText(int32_t col, int32_t row, const std::string& value) override { SetCells(col, row, value); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TStringGrid");
    TCustomGrid::AddClassNames(names);
  }
  // Draws the text 2 pixels in from the cell's top-left corner.
  void DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override;

 private:
  struct TCell {
    std::string Text;
    void* Object = nullptr;
  };
  TCell& At(int32_t col, int32_t row);
  void Resize();

  std::vector<std::vector<TCell>> rows_;
};

}  // namespace kuv
