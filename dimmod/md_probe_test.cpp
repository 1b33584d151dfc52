/*
 * Feeds a fixed set of query texts to a processor bound to a sales universe and prints the
 * resulting script, or the error text when an Exception is thrown. A second test prints the
 * universe's relations and how many a search between two objects finds. Neither test asserts a
 * result, so the output is meant to be read.
 */
#include <gtest/gtest.h>
#include "dimmod/md_level_select.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sales_universe_test_util.h"
namespace kuv::MDModel {
TEST(Probe, Print) {
  const char* queries[] = {
    "select Cliente.Nome, sum(Venda.Valor)",
    "select Cliente.Nome, Produto.Descricao, sum(Venda.Valor) where Cliente.UF = 'SP'",
    "select Cliente.Nome, sum(Venda.Valor) where sum(Venda.Valor) > 100",
    "select Cliente.Nome",
    "select Cliente.Nome, Produto.Descricao",
    "select Cliente.Nome, sum(Venda.Valor) where Cliente.UF = prompt('uf')",
    "select Cliente.Nome, sum(Venda.Valor) where Venda.Data between prompt('periodo')",
    "select Cliente.Nome, sum(Venda.Valor) where Cliente.Nome = \"O'Brien\"",
    "select Cliente.Nome, sum(Venda.Valor) where Cliente.UF in ['SP','RJ']",
    "select 'abc', literal(5), sum(Venda.Valor)",
    "select Cliente.Nome, count(Venda.Id), sum(Venda.Valor){f: Venda.Situacao = 'A'}, sum(Venda.Valor){f: Venda.Situacao = 'B'}",
  };
  for (const char* q : queries) {
    // Each query gets its own universe and processor, so no compiled state carries over. The
    // processor is declared second and therefore destroyed first, while its universe still exists.
    TSalesUniverse u;
    TMDProcessor p;
    p.SetUniverse(&u);
    p.SetName("MAIN");
    try {
      p.SetQueryText(q);
      std::string s = LevelSelect(p);
      printf("=== %s\n%s\n", q, s.c_str());
    } catch (const Exception& e) { printf("=== %s\nERROR %s\n", q, e.Message().c_str()); }
  }
}
}
namespace kuv::MDModel {
TEST(Probe, Relations) {
  TSalesUniverse u;
  for (int i = 0; i < u.Relations->Count(); ++i) {
    auto& r = u.Relations->Item(i);
    printf("rel %s.%s - %s.%s %s\n", r.LeftEnd().ObjectKey.c_str(), r.LeftEnd().AttributeName.c_str(), r.RightEnd().ObjectKey.c_str(), r.RightEnd().AttributeName.c_str(), r.GetCardinality().c_str());
  }
  TMDORelationsList out(&u, false);
  u.FindRelations("Cliente", "Venda", "Cliente", "Venda", out, nullptr, 0, nullptr);
  printf("found %d\n", out.Count());
}
}
