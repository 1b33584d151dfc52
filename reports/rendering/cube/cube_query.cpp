#include "reports/rendering/cube/cube_query.h"

#include "dimmod/md_query_member.h"
#include "reports/model/md_cube_layout.h"
#include "reports/query/md_average_parts.h"

namespace kuv::Reports {
namespace {

// The member's axis (its role in the result) by the document's axis list.
struct TCubeAxis {
  int32_t List;
  uint8_t Axis;
};
constexpr TCubeAxis kDimensionAxes[] = {{caRows, 1}, {caCols, 0}, {caOutside, 2}};

void AddMembers(TMDCubeLayout& layout, MDModel::TMDProcessor& query, int32_t list, bool fact, uint8_t axis) {
  TMDLayoutList& items = layout.GetAxisItems(list);
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem& item = *items.Item(i);
    MDModel::TMDQueryMember& member =
        fact ? static_cast<MDModel::TMDQueryMember&>(query.AddFactMember()) : query.AddDimMember();
    member.Role = axis;
    member.SetExpression(item.GetExpression());
    item.SetResultFieldName(member.ColumnName);
    member.SetCaption(item.GetCaption());
    member.Visible = true;
  }
}

}  // namespace

TCubeQuery::~TCubeQuery() { View.SetMDQuery(nullptr); }

std::unique_ptr<TCubeQuery> PrepareCubeQuery(TMDCubeLayout& layout) {
  auto query = std::make_unique<TCubeQuery>();
  query->Processor.SetUniverse(layout.Universe());
  for (const TCubeAxis& axis : kDimensionAxes) AddMembers(layout, query->Processor, axis.List, false, axis.Axis);
  AddMembers(layout, query->Processor, caData, true, 0);
  query->Averages = AddAverageParts(query->Processor);
  query->Processor.SetConditions(layout.Conditions());
  query->View.SetMDQuery(&query->Processor);
  // The cube groups by the items it shows: a year's row is the year's
  // sales, not one row per day of the date's key.
  query->View.OrdinaryAttributeKeys = false;
  query->View.Prepare();
  return query;
}

}  // namespace kuv::Reports
