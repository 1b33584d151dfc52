// The form values a lookup's parameters take.
#include "client/frameeditors/lookup_copy.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

class LookupCopy : public ::testing::Test {
 protected:
  LookupCopy() {
    // The form: UF A 2, CLIENTE N, NOME A 20, one row.
    form_.SetClientRecordset(
        test::Table({{"UF", 'A', 2}, {"CLIENTE", 'N'}, {"NOME", 'A', 20}}, {{Variant("SP"), Variant(7), Variant("Ana")}})
            .release());
    form_.Open();
  }
  // Parameters of the lookup, each with its definition flags.
  void Params(std::initializer_list<test::TFieldColumn> fields, std::initializer_list<uint16_t> flags) {
    auto params = test::MakeRecordset(fields);
    int32_t i = 0;
    for (uint16_t f : flags) params->FieldDef(i++).Flags = f;
    lookup_.SetParamsRecordset(std::move(params));
  }
  void SetForm(const char* field, const Variant& value) {
    form_.Edit();
    form_.FieldByName(field).SetAsVariant(value);
    form_.Post();
  }

  TkuvMethodView form_;
  TkuvMethodView lookup_;
};

TEST_F(LookupCopy, FlaggedParametersOfTheFormsNameAndTypeTakeItsValues) {
  // UF flagged and alike; CLIENTE flagged but text where the form has a
  // number; NOME alike but not flagged; CIDADE flagged but not on the form.
  Params({{"UF", 'A', 2}, {"CLIENTE", 'A', 10}, {"NOME", 'A', 20}, {"CIDADE", 'A', 20}},
         {kDefFromForm | kDefVisible, kDefFromForm, kDefVisible, kDefFromForm});
  TLookupCopyResult first = CopyFormValuesToLookup(lookup_, form_);
  EXPECT_TRUE(first.DependsOnForm);
  EXPECT_TRUE(first.Changed);
  EXPECT_EQ(lookup_.GetParam("UF").ToString(), "SP");
  EXPECT_TRUE(lookup_.GetParam("CLIENTE").IsNull());
  EXPECT_TRUE(lookup_.GetParam("NOME").IsNull());
  EXPECT_TRUE(lookup_.GetParam("CIDADE").IsNull());

  TLookupCopyResult again = CopyFormValuesToLookup(lookup_, form_);
  EXPECT_TRUE(again.DependsOnForm);
  EXPECT_FALSE(again.Changed) << "the same values change nothing";

  SetForm("NOME", Variant("Bia"));
  EXPECT_FALSE(CopyFormValuesToLookup(lookup_, form_).Changed) << "NOME is not a form-bound parameter";

  SetForm("UF", Variant("RJ"));
  EXPECT_TRUE(CopyFormValuesToLookup(lookup_, form_).Changed);
  EXPECT_EQ(lookup_.GetParam("UF").ToString(), "RJ");
}

TEST_F(LookupCopy, AnEmptiedFormFieldEmptiesTheParameter) {
  Params({{"UF", 'A', 2}}, {kDefFromForm});
  CopyFormValuesToLookup(lookup_, form_);
  SetForm("UF", Variant::Null());
  TLookupCopyResult result = CopyFormValuesToLookup(lookup_, form_);
  EXPECT_TRUE(result.Changed);
  EXPECT_TRUE(lookup_.GetParam("UF").IsNull());
}

TEST_F(LookupCopy, ALookupWithoutFormBoundParametersDependsOnNothing) {
  // A number parameter of the form's name and type, but without flag bit 1;
  // bit 0 alone (visible) must not be read as bit 1.
  Params({{"CLIENTE", 'N'}, {"UF", 'A', 2}}, {kDefVisible, kDefVisible | kDefReadOnly});
  TLookupCopyResult result = CopyFormValuesToLookup(lookup_, form_);
  EXPECT_FALSE(result.DependsOnForm);
  EXPECT_FALSE(result.Changed);
  EXPECT_TRUE(lookup_.GetParam("CLIENTE").IsNull());
}

TEST_F(LookupCopy, ANumberParameterTakesTheFormsNumber) {
  Params({{"CLIENTE", 'N'}}, {kDefFromForm});
  EXPECT_TRUE(CopyFormValuesToLookup(lookup_, form_).Changed);
  EXPECT_EQ(lookup_.GetParam("CLIENTE").ToInt(), 7);
}

}  // namespace
}  // namespace kuv
