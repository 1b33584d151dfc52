#pragma once
// The columns of the data grid. A column shows one field; each display
// setting counts only once it is assigned (the assigned-values set),
// otherwise it follows its default: the field's, else the grid's. Default
// columns are made from the dataset's fields and are not stored; on them
// alignment, read-only and the title's caption change the field itself.
// Beside the display settings a column carries a footer text and mask for
// the footer band, and a code column and search column for lookup lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/field.h"
#include "platform/graphics/canvas.h"

namespace kuv {

class TColumn;
class TCustomHLGrid;
class THLGridColumns;
class TPopupMenu;

using TColumnValues = uint16_t;
constexpr TColumnValues cvColor = 1 << 0;
constexpr TColumnValues cvWidth = 1 << 1;
constexpr TColumnValues cvFont = 1 << 2;
constexpr TColumnValues cvAlignment = 1 << 3;
constexpr TColumnValues cvReadOnly = 1 << 4;
constexpr TColumnValues cvTitleColor = 1 << 5;
constexpr TColumnValues cvTitleCaption = 1 << 6;
constexpr TColumnValues cvTitleAlignment = 1 << 7;
constexpr TColumnValues cvTitleFont = 1 << 8;

enum class TColumnButtonStyle : uint8_t { cbsAuto, cbsEllipsis, cbsNone };

class TColumnTitle {
 public:
  explicit TColumnTitle(TColumn& column) : column_(column) {}
  virtual ~TColumnTitle() = default;

  // The field's display name, or the column's field name without a field.
  std::string Caption() const;
  virtual void SetCaption(const std::string& text);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  // The grid's fixed colour (button face without a grid).
  TColor Color() const;
  void SetColor(TColor value);
  // The grid's title font (the column's font without a grid).
  TCanvasFont Font() const;
  void SetFont(const TCanvasFont& value);
  void Assign(const TColumnTitle& source);
  virtual void RestoreDefaults();

 private:
  bool Has(TColumnValues value) const;
  void Mark(TColumnValues value);

  TColumn& column_;
  std::string caption_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TColor color_ = clBtnFace;
  TCanvasFont font_;
};

class TColumn {
 public:
  static constexpr uint32_t kDefaultDropDownRows = 20;

  TColumn(THLGridColumns& collection, bool stored);
  virtual ~TColumn();
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;

  THLGridColumns& Collection() const { return collection_; }
  TCustomHLGrid* Grid() const;
  int32_t Index() const;
  virtual void SetIndex(int32_t index);
  // True for customised columns, false for default columns.
  bool IsStored() const { return stored_; }
  TColumnValues AssignedValues() const { return assigned_; }

  TAlignment Alignment();
  virtual void SetAlignment(TAlignment value);
  TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TColumnButtonStyle value);
  TColor Color() const;
  void SetColor(TColor value);
  uint32_t DropDownRows() const { return dropDownRows_; }
  void SetDropDownRows(uint32_t value) { dropDownRows_ = value; }
  // Counts only for expandable columns.
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool value);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name);
  TCanvasFont Font() const;
  void SetFont(const TCanvasFont& value);
  std::vector<std::string>& PickList() { return pickList_; }
  const std::vector<std::string>& PickList() const { return pickList_; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  bool ReadOnly();
  virtual void SetReadOnly(bool value);
  TColumnTitle& Title() { return *title_; }
  const TColumnTitle& Title() const { return *title_; }
  // 0 while the column is not showing.
  int32_t Width();
  virtual void SetWidth(int32_t value);
  // False when this column or a parent column is hidden.
  bool Visible() const;
  void SetVisible(bool value);
  const std::string& FooterText() const { return footerText_; }
  void SetFooterText(const std::string& text);
  const std::string& FooterMask() const { return footerMask_; }
  void SetFooterMask(const std::string& mask);
  std::string ColumnCode;
  std::string SearchColumn;

  // Binds on demand by the field name while the dataset is open or has no default fields.
  TField* Field();
  virtual void SetField(TField* field);
  int32_t DefaultWidth();
  int32_t Depth() const;
  TColumn* ParentColumn() const;
  bool Showing() const;
  // Object and array fields; the dataset layer has none of them.
  bool GetExpandable() const { return false; }
  // Copies everything but the footer text and mask, code and search column.
  virtual void Assign(const TColumn& source);
  virtual void RestoreDefaults();
  bool Has(TColumnValues value) const { return (assigned_ & value) != 0; }

 protected:
  virtual std::unique_ptr<TColumnTitle> CreateTitle() { return std::make_unique<TColumnTitle>(*this); }
  // The change reaches the collection, which repaints or lays out its grid.
  void Changed(bool allColumns = false);

 private:
  friend class TColumnTitle;
  friend class THLGridColumns;
  friend class TCustomHLGrid;  // the layout binds default columns to the field map
  void Mark(TColumnValues value) { assigned_ |= value; }
  // The grid's link is active and this default column has a field: settings go to the field.
  bool ChangesField();

  THLGridColumns& collection_;
  bool stored_;
  TColumnValues assigned_ = 0;
  TField* field_ = nullptr;
  std::string fieldName_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TColumnButtonStyle buttonStyle_ = TColumnButtonStyle::cbsAuto;
  TColor color_ = clWindow;
  uint32_t dropDownRows_ = kDefaultDropDownRows;
  bool expanded_ = true;
  TCanvasFont font_;
  std::vector<std::string> pickList_;
  TPopupMenu* popupMenu_ = nullptr;
  bool readOnly_ = false;
  int32_t width_ = 0;
  bool visible_ = true;
  std::string footerText_, footerMask_;
  std::unique_ptr<TColumnTitle> title_;
};

enum class TColumnsState : uint8_t { csDefault, csCustomized };

class THLGridColumns {
 public:
  explicit THLGridColumns(TCustomHLGrid* grid) : grid_(grid) {}
  virtual ~THLGridColumns() = default;
  THLGridColumns(const THLGridColumns&) = delete;
  THLGridColumns& operator=(const THLGridColumns&) = delete;

  TCustomHLGrid* Grid() const { return grid_; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TColumn& Items(int32_t index) const { return *items_.at(static_cast<size_t>(index)); }
  TColumn& Add();
  // A column marked not stored.
  TColumn& AddDefault();
  void Clear();
  void Delete(int32_t index);
  void Move(int32_t from, int32_t to);
  int32_t IndexOf(const TColumn* column) const;
  // The first column whose field name equals name, ignoring case; -1 when none.
  int32_t IndexOfField(const std::string& name) const;
  // One column per field of the grid's dataset, in field order.
  void RebuildColumns();
  // Customised: there are columns and the first is stored.
  TColumnsState State() const;
  void SetState(TColumnsState state);
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // A column changed (nullptr: all of them).
  void Update(TColumn* column);

 protected:
  virtual std::unique_ptr<TColumn> CreateColumn(bool stored) { return std::make_unique<TColumn>(*this, stored); }

 private:
  TCustomHLGrid* grid_;
  std::vector<std::unique_ptr<TColumn>> items_;
  int32_t updateCount_ = 0;
  bool pending_ = false;
};

}  // namespace kuv
