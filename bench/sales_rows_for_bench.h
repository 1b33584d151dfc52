#pragma once
// Benchmarks only: rows shaped as the sales of vendas.Todas (VENDA, DATA,
// CLIENTE, PRODUTO, QUANTIDADE, VALOR N 15.2, SITUACAO A 20), all visible,
// held in memory.
#include <memory>
#include <vector>

#include "server/common/recordops/recordops_test_util.h"

namespace kuv::bench {

inline std::unique_ptr<TkuvRecordset> SalesRecordset(int32_t count) {
  const char* situations[] = {"Faturada", "Aberta", "Cancelada"};
  std::vector<std::vector<Variant>> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i)
    rows.push_back({Variant(i), Variant::FromDate(45000 + i % 400), Variant(1 + i % 50), Variant(1 + i % 20),
                    Variant(1 + i % 9), Variant(i * 1.25), Variant(situations[i % 3])});
  auto rs = test::Table({{"VENDA", 'N', 10}, {"DATA", 'D', 8}, {"CLIENTE", 'N', 10}, {"PRODUTO", 'N', 10},
                         {"QUANTIDADE", 'N', 10}, {"VALOR", 'N', 15, 2}, {"SITUACAO", 'A', 20}},
                        rows);
  for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = 0x01;
  return rs;
}

}  // namespace kuv::bench
