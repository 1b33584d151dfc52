/*
 * Runs ExpandLinkText against a one-row view with a number, a Boolean and a null field, checking
 * the expanded text, the texts left alone and the errors.
 */
#include "client/methodframe/link_expansion.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "platform/core/exception.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

class LinkExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.SetClientRecordset(
        test::Table({{"CLIENTE", 'N', 10}, {"ATIVO", 'B'}, {"OBS", 'A', 10}}, {{Variant(42), Variant(true), Variant::Null()}})
            .release());
    view_.Open();
  }
  std::string Expand(const std::string& text) {
    return ExpandLinkText(text, [this](const std::string& name) { return view_.FindField(name); });
  }
  TkuvMethodView view_;
};

TEST_F(LinkExpansionTest, DataVariablesTakeTheFieldsTexts) {
  // The values come back quoted, true as 1, and both the prefix and the field name match in either
  // case.
  EXPECT_EQ("quillomar.clientes&id=\"42\";ativo=\"1\"", Expand("quillomar.clientes&id=data.CLIENTE;ativo=DATA.ativo"));
  for (const char* unchanged : {"quillomar.clientes", "pointer&data.CLIENTE"}) EXPECT_EQ(unchanged, Expand(unchanged));
}

TEST_F(LinkExpansionTest, NullFieldAndUnknownVariableRaise) {
  try {
    Expand("doc&obs=data.OBS");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ("Obs sem valor determinado", e.Message());  // the display label
  }
  // NADA is no field, so the callback leaves it unhandled and the parser raises.
  EXPECT_THROW(Expand("doc&x=data.NADA"), Exception);
}

}  // namespace
}  // namespace kuv
