/*
 * Checks the name and caption routines against fixed input and output pairs, then the key
 * attribute search on an in-memory recordset and the name check on both sides of its limits.
 * Accented literals go through the code page conversion, as the routines work byte by byte.
 */
#include "server/system/doc_model_names.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

TEST(DocModelNames, NameRoutinesOnTheirExamples) {
  // The routines under test share one signature, so a function pointer lets a single table cover
  // them.
  struct TCase {
    std::string (*Routine)(std::string_view);
    std::string_view Text, Expected;
  };
  // The row of signs shows twenty of them becoming "_" while ";" and the tab stay. The 27-letter
  // row sits exactly on the limit and gets no hash.
  const TCase cases[] = {
      {&NormalizeName, "Nota fiscal", "NOTAFISCAL"},
      {&NormalizeName, "a~b", "A_B"},
      {&NormalizeName, "Código-Nº"_w, "CÓDIGO_Nº"_w},
      {&NormalizeName, "x\"#$%'()*+,-./:<=>\\{}y;\t", "X____________________Y;\t"},
      // 30 characters: 27 - 11 - 1 kept, "_", the hash of the whole text.
      {&NormalizeName, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "ABCDEFGHIJKLMNO_-1731059524"},
      {&NormalizeName, "Itens de pedido de venda com desconto", "ITENSDEPEDIDODE_-1647151185"},
      {&NormalizeName, "ABCDEFGHIJKLMNOPQRSTUVWXYZA", "ABCDEFGHIJKLMNOPQRSTUVWXYZA"},
      {&CaptionCase, "NOTA FISCAL DE ENTRADA", "Nota Fiscal de Entrada"},
      {&CaptionCase, "ordem de um item", "Ordem De um Item"},
      {&CaptionCase, "NF", "Nf"},
      {&CaptionCase, "", ""},
      {&MakeFieldIdentifier, "Data de Emissão"_w, "DATA_DE_EMISSAO"},
      {&MakeFieldIdentifier, "ação Ç"_w, "ACAO_C"},
      {&FoldAccents, "Ãé xÜç"_w, "Ae xUc"},
      {&NormalizeCaption, "NOTA   FISCAL DE  serviço ii."_w, "Nota Fiscal de Serviço II."_w},
      {&NormalizeCaption, "  vendas: a prazo iv"_w, "Vendas: a Prazo IV"},
      {&NormalizeCaption, "ii de X"_w, "Ii de X"},
      {&NormalizeCaption, "   ", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Routine(c.Text), c.Expected) << c.Text;
}

TEST(DocModelNames, RomanNumeralsAndBaseClasses) {
  for (const char* word : {"i", "iv", "viii", "x"}) EXPECT_TRUE(IsRomanNumeral(word)) << word;
  // "xi" lies past the last numeral known, and "I" fails because the match is case-sensitive.
  for (const char* word : {"", "xi", "I", "iiii", "vv"}) EXPECT_FALSE(IsRomanNumeral(word)) << word;
  EXPECT_TRUE(IsModuleBaseClass("lib.cliente.Incluir"));
  for (const char* text : {"", "0", "1"}) EXPECT_FALSE(IsModuleBaseClass(text)) << text;
}

TEST(DocModelNames, KeyAttributeIsTheFirstAutomaticOneAndThePositionStays) {
  // Two rows have type "+", so the test can tell the first match from the last.
  auto rows = test::MakeRecordset({{"NAME", 'A', 20}, {"TYPE", 'A', 1}});
  for (const auto& [name, type] : {std::pair{"NOME", "A"}, {"ID", "+"}, {"OUTRO", "+"}})
    rows->AppendValues(std::vector<Variant>{Variant(name), Variant(type)});
  IntfPtr<IkuvData> data(new TkuvRecordsetData(std::move(rows)));
  // Leaves the cursor on the third row, "OUTRO", which is neither the start nor the match; a
  // search that failed to restore it would show below.
  data->First();
  data->Next();
  data->Next();
  EXPECT_EQ(KeyAttributeName(data.get()), "ID");
  EXPECT_EQ(data->FieldText("NAME"), "OUTRO");
  EXPECT_EQ(KeyAttributeName(nullptr), "");
}

TEST(DocModelNames, DatabaseNamesArePlainIdentifiers) {
  // The last name has 27 letters, and with "USR_" reaches exactly 31 bytes; the 28-letter one in
  // the next loop is one too long.
  for (const char* name : {"PEDIDO", "_X1", "A$B", "ABCDEFGHIJKLMNOPQRSTUVWXYZA"}) EXPECT_NO_THROW(CheckDatabaseName(name, "USR_"));
  for (const char* name : {"", "1A", "A;B", "A\tB", "A'B", "A\"B", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB"}) {
    try {
      CheckDatabaseName(name, "USR_");
      // Reached only when no exception came, so a wrongly accepted name is reported and the loop
      // goes on.
      ADD_FAILURE() << name;
    } catch (const Exception& error) {
      // The message carries the prefix joined to the name, not the name alone.
      EXPECT_EQ(error.Message(), std::string("Nome inválido para o banco de dados: USR_"_w) + name);
    }
  }
  // "Ó" is a letter of the code page but not an ASCII one, so it is refused even without a prefix.
  EXPECT_THROW(CheckDatabaseName("CÓDIGO"_w), Exception);
}

}  // namespace
}  // namespace kuv
