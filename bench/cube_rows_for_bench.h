#pragma once
// Benchmarks only: seeded sales rows for cubes: UF (27 texts), CIDADE (500
// texts), MES (24 integers), VALOR N 15.2, QTD N 0. The generator is a
// 64-bit linear congruential one whose high 31 bits are taken, which the
// peers script repeats.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordset/recordset_test_util.h"

namespace kuv::bench {

class TSeededRows {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }

 private:
  uint64_t state_ = 2026;
};

struct TCubeRow {
  std::string Uf;
  std::string Cidade;
  int32_t Mes;
  int64_t Cents;
  int32_t Qtd;
};

template <class TVisit>
void ForEachCubeRow(int32_t count, TVisit visit) {
  TSeededRows random;
  char uf[8];
  char cidade[8];
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(uf, sizeof uf, "U%02u", random.Next() % 27);
    std::snprintf(cidade, sizeof cidade, "C%03u", random.Next() % 500);
    auto mes = static_cast<int32_t>(1 + random.Next() % 24);
    auto cents = static_cast<int64_t>(random.Next() % 100000);
    auto qtd = static_cast<int32_t>(random.Next() % 50);
    visit(TCubeRow{uf, cidade, mes, cents, qtd});
  }
}

// The rows as a recordset whose VALOR and QTD are summed measures.
inline std::unique_ptr<TkuvRecordset> CubeSource(int32_t count) {
  auto source = test::MakeRecordset({{"UF", 'A', 3}, {"CIDADE", 'A', 4}, {"MES", 'N', 8}, {"VALOR", 'N', 15, 2},
                                     {"QTD", 'N', 8}});
  source->FieldDef(3).MeasureKind = 1;
  source->FieldDef(4).MeasureKind = 1;
  ForEachCubeRow(count, [&](const TCubeRow& row) {
    source->AppendValues(std::vector<Variant>{Variant(row.Uf), Variant(row.Cidade), Variant(row.Mes),
                                              Variant(static_cast<double>(row.Cents) / 100.0), Variant(row.Qtd)});
  });
  return source;
}

}  // namespace kuv::bench
