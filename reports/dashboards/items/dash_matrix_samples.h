#pragma once
// What the matrix items' gallery and tests share of the sample universe.
namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

// The KPI group "vendas" (by month) with three KPIs, faturamento, ticket and
// quantidade, each target and value a measure of its own expression.
void AddSampleKPIs(MDModel::TMDUniverse& universe);

}  // namespace kuv::Reports
