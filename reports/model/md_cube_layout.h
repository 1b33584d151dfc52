#pragma once
// TMDCubeLayout: the definition of a cube document ("mda.cube"): the
// universe it queries, the data items of its axes and its filter
// conditions. The cube renderers give it a universe, read a definition and
// read its axes; in the designer it is a panel with a drop area per axis:
// the outside axis along the top (22 high, sized to its items), the columns
// at the left (200 wide), and an inner panel with the rows along its top
// (22 high, sized to its items) over the data.
//
// Axes, by list index: 1 outside, 2 columns, 3 rows, 4 data; 0 and 5 exist
// and stay unused.
//
// Definition XML (read only): the document element, of any name, holds one
// "cube" element:
//   attribute "universe"          the universe's name
//   "cols", "rows", "data", "outside"   each child element one item, with
//                                 "caption" and "expression"; an absent
//                                 axis is empty
//   "conditions"                  the filter conditions (absent: none)
// Every child node of an axis must be an element.
#include <cstdint>
#include <memory>
#include <string>

#include "dimmod/md_condition.h"
#include "platform/controls/custom_control.h"
#include "platform/core/stream.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_drop_area.h"

namespace kuv::Reports {

inline constexpr int32_t kCubeAxisCount = 6;
inline constexpr int32_t caOutside = 1;
inline constexpr int32_t caCols = 2;
inline constexpr int32_t caRows = 3;
inline constexpr int32_t caData = 4;

class TMDCubeLayout;

// A drop area of a cube's axis: dropped items are checked against the cube's universe.
class TMDCubeDropArea : public TMDDropArea {
 public:
  explicit TMDCubeDropArea(TMDCubeLayout& cube) : cube_(cube) {}
  MDModel::TMDUniverse* GetUniverse() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDCubeDropArea");
    TMDDropArea::AddClassNames(names);
  }

 private:
  TMDCubeLayout& cube_;
};

class TMDCubeLayout : public TCustomControl, public IMDDataItemDragSource {
 public:
  TMDCubeLayout();
  ~TMDCubeLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDCubeLayout, IMDDataItemDragSource>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // Used by the reading and the drop areas; not owned (forgotten when freed).
  void SetUniverse(MDModel::TMDUniverse* universe);
  MDModel::TMDUniverse* Universe() const { return universe_; }
  // Reads a definition; the universe must be set. A document without a
  // "cube" element raises "Definição de cubo inválida: elemento cube não encontrado".
  void LoadFromStream(TStream& stream);
  // The list of an axis index (0 to 5); others raise "List index out of bounds (<index>)".
  TMDLayoutList& GetAxisItems(int32_t index) const;
  TMDCubeDropArea& DropArea(int32_t index) const;
  MDModel::TMDConditionList& Conditions() const { return *conditions_; }
  TWinControl& InnerPanel() const { return *inner_; }

  // IMDDataItemDragSource: the cube offers nothing of its own.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t) override { return {}; }
  void EndDrag(const std::string&, bool) override {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDCubeLayout");
    TCustomControl::AddClassNames(names);
  }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void CreateAreas();
  void ReadAxis(TXmlElement cube, const char* name, int32_t index);
  void RepaintAreas();

  std::unique_ptr<TMDLayoutList> lists_[kCubeAxisCount];
  TMDCubeDropArea* areas_[kCubeAxisCount] = {};  // owned as components
  TWinControl* inner_ = nullptr;                 // owned as a component
  MDModel::TMDUniverse* universe_ = nullptr;
  std::unique_ptr<MDModel::TMDConditionList> conditions_;
};

}  // namespace kuv::Reports
