// The checks before a method view posts a row, and validation modules
// (vlibteste.so, loaded from the program folder).
#include "client/methodviews/before_post_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "client/methodviews/method_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "client/methodviews/validation_module.h"
#include "platform/text/cp1252.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// The structure is compared byte by byte, so the unused bytes must be zero too. The name starts at
// byte 0, the size at 64 and the type letter at 68.
TEST(ValidationFieldInfo, SeventyTwoBytesNameSizeAndTypeLetter) {
  const TValidationFieldInfo info = MakeValidationFieldInfo("VALOR", 300, 'N');
  std::string expected(72, '\0');
  std::memcpy(expected.data(), "VALOR", 5);
  // 300 is 0x12C, stored low byte first as 2C 01 00 00.
  expected.replace(64, 4, std::string("\x2C\x01\x00\x00", 4));
  expected[68] = 'N';
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info), sizeof info), expected);
  // The 64 bytes before the size must hold the name and its terminator, so 80 letters are cut to
  // 63.
  const TValidationFieldInfo longName = MakeValidationFieldInfo(std::string(80, 'X'), 1, 'A');
  EXPECT_EQ(std::strlen(longName.Name), 63u) << "the name stays zero-terminated";
}

// Display labels come from the names ("Nome"). PEDIDO N, NOME A 10 unique, VALOR N not negative, ITENS R of
// teste.Item (required), OBS A 20 with the constraint under test.
class BeforePost : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown removes the variable again, so it does not reach tests that run later in the same
    // process.
    setenv("KUV_PROGRAM_PATH", KUV_VLIBTESTE_FOLDER "/program", 1);
    auto rs = test::Table({{"PEDIDO", 'N'}, {"NOME", 'A', 10}, {"VALOR", 'N', 0, 2}, {"ITENS", 'R'}, {"OBS", 'A', 20}},
                          {{Variant(1), Variant("A"), Variant(10.0), Variant::Null(), Variant("um")},
                           {Variant(2), Variant("B"), Variant(20.0), Variant::Null(), Variant("dois")}});
    rs->FieldDef(1).Flags = kDefVisible | kDefUnique;
    rs->FieldDef(2).Flags = kDefVisible | kDefNotNegative;
    rs->FieldDef(3).Flags = kDefVisible;
    rs->FieldDef(3).SetTypeName("teste.Item");
    // The plain pointer is kept before the view takes over the recordset, because the tests still
    // change definitions and count rows through it.
    rs_ = rs.get();
    view_.SetClientRecordset(rs.release());
  }
  void TearDown() override { unsetenv("KUV_PROGRAM_PATH"); }
  void Open(const std::string& constraint) {
    // The constraint is set before opening, since opening is what copies the definitions'
    // properties to the fields.
    rs_->FieldDef(4).Constraint = constraint;
    view_.Open();
  }
  // The post's error text; "" when it posted, "<abort>" for the silent abort.
  std::string EditAndPost(const std::string& field, const Variant& value) {
    view_.Edit();
    view_.FieldByName(field).SetAsVariant(value);
    try {
      view_.Post();
    } catch (const EAbort&) {
      // A refused post leaves the view editing; cancelling returns it to browsing, so the next
      // call can start a new edit.
      view_.Cancel();
      return "<abort>";
    } catch (const Exception& error) {
      view_.Cancel();
      return error.what();
    }
    return "";
  }

  // Declared before the view, so the interfaces are set up first and are destroyed only after the
  // view is gone.
  test::TRulesTestInterfacesScope interfaces_;
  TkuvMethodView view_;
  TkuvRecordset* rs_ = nullptr;
};

TEST_F(BeforePost, UniqueNotNegativeAndRequiredRecord) {
  Open("");
  EXPECT_EQ(EditAndPost("NOME", Variant("B")),
            std::string("O valor do campo Nome já está cadastrado.Não são permitidos valores duplicados."_w));
  EXPECT_EQ(EditAndPost("NOME", Variant("b")), "") << "texts compare exactly";
  // The row now holds "b" itself, so this post succeeds only because the check skips the edited
  // row's index.
  EXPECT_EQ(EditAndPost("NOME", Variant("b")), "") << "the row itself is no duplicate";
  EXPECT_EQ(EditAndPost("VALOR", Variant(-0.5)), std::string("O valor do campo Valor não pode ser negativo."_w));
  EXPECT_EQ(EditAndPost("VALOR", Variant::Null()), "");
  EXPECT_EQ(rs_->RecordCount(), 2);

  // The check reads Required and Visible from the field, not from the definition flags, so
  // changing them on the open view is enough. ITENS is null in both rows and so counts no records.
  view_.FieldByName("ITENS").Required = true;
  EXPECT_EQ(EditAndPost("PEDIDO", Variant(5)), "Field 'Itens' must have a value");
  view_.FieldByName("ITENS").Visible = false;
  EXPECT_EQ(EditAndPost("PEDIDO", Variant(5)), "") << "a hidden record field is not checked";
}

TEST_F(BeforePost, AFilledRequiredRecordPasses) {
  Open("");
  TkuvRecordset items;
  items.SetDefinitionName("teste.Item");
  // One item row is enough, as the check only asks whether the record count is 0.
  items.AppendValues(std::vector<Variant>{Variant("Prego"), Variant(3)});
  view_.FieldByName("ITENS").Required = true;
  EXPECT_EQ(EditAndPost("ITENS", Variant(items.GetAsString())), "");
}

TEST_F(BeforePost, ValidationModuleOutcomes) {
  struct TCase {
    std::string Constraint;
    std::string Expected;
  };
  // Without parentheses the function sees the new value "novo"; with names it sees those fields of
  // the first row, NOME "A" and PEDIDO 1. FALTA fails while the arguments are still being built.
  const TCase cases[] = {
      {"teste.aceita", ""},
      {"teste.recusa", "recusado: OBS/20/A novo"},
      {"teste.recusa(NOME, PEDIDO)", "recusado: OBS/20/A NOME=\"A\",PEDIDO=\"1\""},
      {"teste.silencio", "<abort>"},
      {"teste.recusa(NOME, FALTA)", "Validation Parameter not Found FALTA"},
      {"outra.aceita", std::string("Não foi possível localizar função de validação"_w)},
      {"../teste.aceita", std::string("Não foi possível localizar função de validação"_w)},
  };
  for (const TCase& c : cases) {
    // Closed first so that Open really opens again and the fields take the new constraint.
    view_.Close();
    Open(c.Constraint);
    EXPECT_EQ(EditAndPost("OBS", Variant("novo")), c.Expected) << c.Constraint;
  }
}

// EditAndPost catches the base exception and keeps only its text, so this test posts directly to
// see the exception's own type.
TEST_F(BeforePost, ARefusedValueRaisesEValidationError) {
  Open("teste.recusa");
  view_.Edit();
  view_.FieldByName("OBS").SetAsString("x");
  EXPECT_THROW(view_.Post(), EValidationError);
}

}  // namespace
}  // namespace kuv
