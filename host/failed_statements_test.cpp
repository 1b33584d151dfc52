#include "host/failed_statements.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// A failure's text as the script interpreter writes it: the database's
// message, a line break, the statement.
TEST(FailedStatements, TheStatementGivesWayToItsMethodHoweverItsTextWasCarried) {
  TFailedStatements failed;
  const std::string statement = "select NOME\r\n  from CLIENTE where CLIENTE = :CLIENTE";
  failed.Add(statement, "quillomar.clientes.Le");
  const std::string reason = "conversion error from string \"abc\"";
  const std::string named = "(comando de quillomar.clientes.Le)";
  const struct {
    std::string Text, Shown;
  } cases[] = {
      {reason + "\r\n" + statement, reason + "\r\n" + named},
      // wrapped by a library's words before and after
      {"Error rendering:" + reason + "\r\n" + statement + "\r\n#call(x)", "Error rendering:" + reason + "\r\n" + named + "\r\n#call(x)"},
      // cut short where an error text ends
      {reason + "\r\n" + statement.substr(0, 20), reason + "\r\n" + named},
      // its line breaks made spaces by a client's caption words
      {reason + " select NOME from CLIENTE where CLIENTE = :CLIENTE", reason + " " + named},
      // other statements, and the words inside another word, are not the statement
      {reason + "\r\nselect NOME from CLIENTE where CLIENTE = 1", reason + "\r\nselect NOME from CLIENTE where CLIENTE = 1"},
      {reason + "\r\nxselect NOME from CLIENTE", reason + "\r\nxselect NOME from CLIENTE"},
      {reason + "\r\n", reason + "\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(failed.Hidden(c.Text), c.Shown) << c.Text;
}

TEST(FailedStatements, EveryStatementOfTheRequestIsNamed) {
  TFailedStatements failed;
  failed.Add("select 1 from VENDA", "quillomar.vendas.Lista");
  failed.Add("#call quillomar.vendas.Lista", "quillomar.relatorio.Gera");
  failed.Add(" \r\n", "nada");
  EXPECT_EQ(failed.Hidden("erro\r\nselect 1 from VENDA\r\n#call quillomar.vendas.Lista"),
            "erro\r\n(comando de quillomar.vendas.Lista)\r\n(comando de quillomar.relatorio.Gera)");
  EXPECT_EQ(TFailedStatements().Hidden("erro\r\nselect 1 from VENDA"), "erro\r\nselect 1 from VENDA");
}

}  // namespace
}  // namespace kuv
