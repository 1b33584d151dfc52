#pragma once
// TMDODashKPITableView: a table of key performance indicators, one row per
// KPI item: its description, current value, target, a bullet graph of the
// value against the target and a sparkline of the target over the KPI
// group's time dimension. Values and targets come from the item's query
// (one row holds every KPI's); each sparkline from a private query per KPI.
//
//   KPI rows         KPI_NAME A30 "Nome do KPI", TARGET N8.2 "Meta",
//                    VALUE N8.2 "Atual", BULLET N1, SPARKLINE N1
//   sparkline rows   KPI_NAME A30 "Nome do KPI", SERIE A30 "Serie", VALUEX N8.2 "Value"
//
// XML, after the data view's content:
//   items   one "item" per KPI item ("kpiname" and the table item's attributes)
#include <memory>
#include <string>

#include "reports/dashboards/cube/dim_map.h"
#include "reports/dashboards/items/dash_data_view.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

class TMDODashMatrix;
class TMDTableLayoutKPITable;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashKPITableView : public TMDODashDataView {
 public:
  explicit TMDODashKPITableView(TComponent* owner);
  ~TMDODashKPITableView() override;

  std::string GetTypeCaption() override { return "Lista de KPI"; }
  std::string GetTypeName() override { return "dash.kpitable"; }
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  void UpdateView() override;
  // A target and a value member per defined KPI item, nothing else.
  void BuildQueryMembers(TMDDataItemList& items) override;
  void BuildMembers() override { BuildQueryMembers(Items()); }
  void DataArrived() override;

  // The grid's structure, with the KPIs' rows when loadData.
  void Build(bool loadData);
  // Runs a KPI's sparkline query, synchronously.
  virtual void ExecuteSparklineQuery(TkuvMDQueryView& view);
  // A new KPI item in the item list; an unknown name raises the lookup's
  // error and stays with the item.
  TMDTableLayoutKPITable& AddKPIItem(const std::string& name);

  TMDODashMatrix& Grid() const { return *grid_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashKPITableView");
    TMDODashDataView::AddClassNames(names);
  }

 private:
  void AppendKPIRows(TkuvRecordset& rows);
  void AppendSparklineRows(TkuvRecordset& rows);
  void BuildColumns();
  void AddSparklineColumn(TkuvRecordset& rows);

  TMDODashMatrix* grid_ = nullptr;
  TkuvDimMap dimMap_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
