/*
 * Checks ReadSchedule and ScheduleKey against recordsets built in memory. The fixture keeps one
 * outer recordset and two nested ones; a test fills the nested ones first, then Read writes them
 * into a fresh outer row and parses it. Refusal wraps Read to turn a raised Exception into its
 * text, so that tests can compare messages.
 */
#include "reports/schedule/schedule_row.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/nested_recordset.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv::Reports {
namespace {

using test::MakeRecordset;

// One due row; nested rows are given as recordsets.
class ScheduleRowTest : public ::testing::Test {
 protected:
  // PARAMETROS, filtros and EXPRESSION_RECEIVER are left out on purpose of the columns, which lets
  // ReadsEveryField see how an absent field reads. Values passed to Read follow this column order,
  // so positions 4 and 5 are placeholders for the nested fields.
  ScheduleRowTest()
      : row_(MakeRecordset({{"relatorios_agenda", 'N', 10},
                            {"GUID", 'A', 40},
                            {"ENTREGA", 'A', 5},
                            {"TIPO_RELATORIO", 'A', 5},
                            {"usuarios", 'R'},
                            {"ANEXOS", 'R'},
                            {"BODYTEXT", 'A'},
                            {"DESCRICAO", 'A'},
                            {"MENSAGEM", 'A'},
                            {"USUARIO_INICIADOR", 'A'},
                            {"IMEDIATO", 'B'}})),
        recipients_(MakeRecordset({{"tipo_gu", 'N', 10}, {"grupo_usuario", 'A'}})),
        attachments_(MakeRecordset({{"CONTEUDO", 'I'}, {"DESCRICAO", 'A'}})) {}

  // The row with these values, its nested fields from recipients_ and attachments_.
  TSchedule Read(std::vector<Variant> values) {
    // Drops the row of an earlier call, as one test may read several times.
    row_->Clear();
    row_->AppendValues(values);
    Nest("usuarios", *recipients_);
    Nest("ANEXOS", *attachments_);
    row_->Update();
    row_->First();
    return ReadSchedule(*row_);
  }

  // Serialises the nested rows to bytes and puts them in the named field of the outer row,
  // replacing the placeholder given in the values.
  void Nest(const char* field, TkuvRecordset& rows) {
    const int32_t index = row_->FieldIndex(field);
    std::string bytes;
    WriteNestedRecordset(row_->FieldDef(index), rows, false, bytes);
    row_->SetFieldRaw(index, bytes);
  }

  // "(read)" stands for success and matches none of the reader's messages. Exceptions of other
  // types pass through and fail the test.
  std::string Refusal(std::vector<Variant> values) {
    try {
      Read(std::move(values));
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(read)";
  }

  // Nested rows stay between Read calls within a test, so a row added for one case is still there
  // for the next unless cleared.
  std::unique_ptr<TkuvRecordset> row_, recipients_, attachments_;
};

TEST_F(ScheduleRowTest, ReadsEveryField) {
  recipients_->AppendValues(std::vector<Variant>{Variant(1), Variant("root\\VENDAS")});
  recipients_->AppendValues(std::vector<Variant>{Variant(2), Variant("rui")});
  // The explicit length 3 matters: the content starts with a zero byte, and a plain C string would
  // end there and be empty.
  attachments_->AppendValues(std::vector<Variant>{Variant(std::string("\x00\x01z", 3)), Variant("tabela.csv")});
  // ENTREGA is given as the text "3" and must come out as the integer 3.
  const TSchedule s = Read({Variant(7), Variant("{G}"), Variant("3"), Variant("2"), Variant(), Variant(),
                            Variant("corpo"), Variant(std::string("Relatório"_w)), Variant("assunto"), Variant("ana"),
                            Variant(true)});
  EXPECT_EQ(s.Key.ToInt(), 7);
  EXPECT_EQ(s.Guid, "{G}");
  EXPECT_EQ(s.Delivery, 3);
  EXPECT_TRUE(s.PerRecipientHtml);
  ASSERT_EQ(s.Recipients.size(), 2u);
  EXPECT_EQ(s.Recipients[0].Kind, 1);
  EXPECT_EQ(s.Recipients[0].Text, "root\\VENDAS");
  EXPECT_EQ(s.Recipients[1].Kind, 2);
  ASSERT_EQ(s.Attachments.size(), 1u);
  EXPECT_EQ(s.Attachments[0].Name, "tabela.csv");
  EXPECT_EQ(s.Attachments[0].Bytes, std::string("\x00\x01z", 3));
  EXPECT_EQ(s.BodyText, "corpo");
  EXPECT_EQ(s.Description, std::string("Relatório"_w));
  EXPECT_EQ(s.Message, "assunto");
  EXPECT_EQ(s.Initiator, "ana");
  EXPECT_TRUE(s.Immediate);
  EXPECT_EQ(s.Parameters, "");  // a field the row lacks reads as empty
}

TEST_F(ScheduleRowTest, RefusesMissingAndWronglyTypedFields) {
  const Variant none;
  EXPECT_EQ(Refusal({Variant(1), none, Variant("1")}), "Campo GUID ausente no agendamento");
  EXPECT_EQ(Refusal({Variant(1), Variant("{G}"), none}), "Campo ENTREGA ausente no agendamento");
  EXPECT_EQ(Refusal({Variant(1), Variant("{G}"), Variant("um")}), std::string("Campo ENTREGA inválido no agendamento"_w));
  // Parsing stops at the point after reading 1, and the unread rest makes the value invalid.
  EXPECT_EQ(Refusal({Variant(1), Variant("{G}"), Variant("1.5")}), std::string("Campo ENTREGA inválido no agendamento"_w));
  // Called directly on a row with no key column, a case Read cannot produce because its row has
  // that column.
  EXPECT_THROW(ScheduleKey(*MakeRecordset({{"GUID", 'A', 4}})), Exception);
  // Added last because the nested rows would otherwise be present in the cases above. GUID and
  // ENTREGA are valid here, since they are read before the recipients and would raise first.
  recipients_->AppendValues(std::vector<Variant>{Variant(), Variant("x")});
  EXPECT_EQ(Refusal({Variant(1), Variant("{G}"), Variant("1")}), "Campo tipo_gu ausente no agendamento");
}

TEST_F(ScheduleRowTest, RefusesAttachmentsWithoutAPlainName) {
  for (const char* name : {"", "..\\x.txt", "a/b", ".", "C:x"}) {
    // Without this the first bad name would stay and refuse the later passes by itself, hiding a
    // name wrongly accepted.
    attachments_->Clear();
    attachments_->AppendValues(std::vector<Variant>{Variant("abc"), Variant(name)});
    // The other fields are valid, which leaves the attachment name as the reason to refuse; the
    // streamed name tells which pass failed.
    EXPECT_NE(Refusal({Variant(1), Variant("{G}"), Variant("1")}), "(read)") << name;
  }
}

}  // namespace
}  // namespace kuv::Reports
