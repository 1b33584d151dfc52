// Default expressions of method views, on a fixed local clock and a server
// one hour ahead of it.
#include "client/methodviews/field_defaults.h"

#include <gtest/gtest.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <cmath>
#include <cstdlib>

#include "client/methodviews/method_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "client/methodviews/server_time.h"
#include "platform/config/reg_ini_file.h"
#include "platform/config/registry.h"
#include "platform/data/application_exceptions.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

TDateTime g_local_clock = 0;
// Counts the answers given, not the attempts: FakeServerNow returns before the increment when the
// server is unknown.
int g_server_calls = 0;
bool g_server_known = true;
// A TDateTime counts days, so an hour is 1/24.
const TDateTime kServerAhead = 1.0 / 24;

TDateTime FixedLocalClock() { return g_local_clock; }
bool FakeServerNow(const std::string&, TDateTime& value) {
  if (!g_server_known) return false;
  ++g_server_calls;
  value = g_local_clock + kServerAhead;
  return true;
}
bool NotInServer() { return false; }

class DefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the registry at a file in the scratch folder, so the settings the tests write stay
    // out of any other store.
    setenv("KUV_REGISTRY_FILE", (folder_ / "registry").c_str(), 1);
    // At 10:00 the server's clock says 11:00 on the same day, so a result shows which clock it
    // came from.
    g_local_clock = EncodeDate(2026, 1, 15) + EncodeTime(10, 0, 0, 0);
    g_server_calls = 0;
    g_server_known = true;
    // Exchange installs the fake and returns the routine it replaces, which TearDown puts back.
    saved_clock_ = LocalClockRoutine().Exchange(&FixedLocalClock);
    saved_ask_ = AskServerNowRoutine().Exchange(&FakeServerNow);
    saved_in_server_ = InServerRoutine().Exchange(&NotInServer);
    // Forgets any offset an earlier test left behind; otherwise the counts of server calls would
    // depend on the order of the tests.
    ResetServerTimeOffset();
  }
  void TearDown() override {
    LocalClockRoutine().Exchange(saved_clock_);
    AskServerNowRoutine().Exchange(saved_ask_);
    InServerRoutine().Exchange(saved_in_server_);
    ResetServerTimeOffset();
    unsetenv("KUV_REGISTRY_FILE");
  }
  // The default's value as text ("<null>" for none), or "error: <message>".
  std::string Evaluate(char type, uint16_t size, const std::string& expression) {
    // Builds a definition with just a type and a size, since those decide the rule for the
    // expressions in the table.
    TKUVSymbolDefs defs;
    TKUVSymbolDef& def = defs.AddSymbol("CAMPO");
    def.SetDataType(type);
    def.SetSize(size);
    Variant value;
    try {
      EvaluateDefault(view_, def, expression, value, "");
    } catch (const Exception& error) {
      // Only the project's own Exception becomes text; any other kind escapes and fails the test.
      return "error: " + std::string(error.what());
    }
    if (value.IsEmpty() || value.IsNull()) return "<null>";
    // Only real date values are formatted. A date written as a literal stays a text, so
    // "01/02/2026" comes back unchanged.
    if (value.VarType() == varDate) return FormatDateTime("yyyy-mm-dd hh:nn", value.ToDouble());
    return value.ToString();
  }

  // Declared before view_, so it is still there while the view is destroyed.
  test::TRulesTestInterfacesScope interfaces_;
  ScratchFolder folder_;
  TkuvMethodView view_;
  TLocalClockProc saved_clock_ = nullptr;
  TAskServerNowProc saved_ask_ = nullptr;
  TInServerProc saved_in_server_ = nullptr;
};

TEST_F(DefaultsTest, EveryRuleAndErrorText) {
  {
    // The block destroys both writing objects before the first expression reads the settings.
    TRegIniFile settings("Software\\Quillomar");
    settings.WriteString("Loja", "Nome", "Centro");
    // Stored as a text on purpose; the table reads it back as an integer.
    settings.WriteString("Loja", "Caixas", "4");
    settings.WriteString("Loja", "Aberta", "0");
    TRegistry registry;
    registry.OpenKey("Software\\Quillomar", true);
    // Written straight into the key, without a section, because that is where the date types look.
    registry.WriteFloat("Abertura", EncodeDate(2025, 3, 1));
  }
  const std::string bad = "error: " + std::string("Erro na expressão"_w);
  struct TCase {
    char Type;
    uint16_t Size;
    std::string Expression;
    std::string Expected;
  };
  // An empty last argument leaves regvalue with nine tokens instead of ten, so it is no registry
  // rule: the number field gets the error, the text field the expression itself. The three
  // teste.Item rows fail while their tokens are being read or counted, so none of them makes a
  // call.
  const TCase cases[] = {
      {'D', 0, "today", "2026-01-15 00:00"},
      {'D', 0, "TODAY + 1", "2026-01-16 00:00"},
      {'D', 0, "today - 20", "2025-12-26 00:00"},
      {'H', 0, "today", "2026-01-15 11:00"},
      {'T', 0, "today", "1899-12-30 11:00"},
      {'N', 0, "month - 1", "0"},
      {'N', 0, "day + 2", "17"},
      {'N', 0, "year", "2026"},
      {'A', 20, "regvalue('Software\\Quillomar', Loja, Nome, nenhum)", "Centro"},
      {'A', 20, "regvalue('Software\\Quillomar', Loja, Falta, nenhum)", "nenhum"},
      {'N', 0, "regvalue('Software\\Quillomar', Loja, Caixas, 1)", "4"},
      {'N', 0, "regvalue('Software\\Quillomar', Loja, Falta, x)", "0"},
      {'B', 0, "regvalue('Software\\Quillomar', Loja, Aberta, T)", "False"},
      {'B', 0, "regvalue('Software\\Quillomar', Loja, Falta, t)", "True"},
      {'D', 0, "regvalue('Software\\Quillomar', Abertura, x, y)", "2025-03-01 00:00"},
      {'N', 0, "regvalue('Software\\Quillomar', Loja, Caixas, )", bad},
      {'A', 30, "regvalue('Software\\Quillomar', Loja, Caixas, )", "regvalue('Software\\Quillomar', Loja, Caixas, )"},
      {'A', 10, "(1,2,3)", "(1,2,3)"},
      {'A', 10, "(1,2,3", bad},
      {'A', 0, std::string("texto livre, com vírgula"_w), std::string("texto livre, com vírgula"_w)},
      {'A', 10, "'Entre aspas'", "Entre aspas"},
      {'N', 0, "42", "42"},
      {'N', 0, "1,5", "1,5"},
      {'D', 0, "01/02/2026", "01/02/2026"},
      {'N', 0, "1 2", bad},
      {'B', 0, "1", "True"},
      {'B', 0, "0", "False"},
      {'B', 0, "sim", "False"},
      {'N', 0, "teste.Item([1, 2, 3, 4, 5], PRODUTO, x)", bad},
      {'N', 0, "teste.Item([QUANTIDADE = variavel], QUANTIDADE, x)", "error: " + std::string("Uso de variáveis não suportado"_w)},
      {'N', 0, "teste.Item([2], QUANTIDADE, x, y)", bad},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Evaluate(c.Type, c.Size, c.Expression), c.Expected) << c.Type << " " << c.Expression;
}

TEST_F(DefaultsTest, TodayForADateIsCachedWhileTodayForADateTimeAsksEveryTime) {
  Evaluate('D', 0, "today + 1");
  Evaluate('D', 0, "today");
  EXPECT_EQ(g_server_calls, 1);
  // Two more questions, one for each date-time, bring the count from 1 to 3.
  Evaluate('H', 0, "today");
  Evaluate('H', 0, "today");
  EXPECT_EQ(g_server_calls, 3);
}

TEST_F(DefaultsTest, ServerDateAndTimeMovePastMidnightWithOneCall) {
  // Local 22:30 is 23:30 on the server, still the 31st on both clocks.
  g_local_clock = EncodeDate(2026, 1, 31) + EncodeTime(22, 30, 0, 0);
  EXPECT_EQ(ServerToday(""), EncodeDate(2026, 1, 31));
  // Compared with a tolerance, because adding 1/24 to a date and taking the fraction back out is
  // not exact in a double.
  EXPECT_NEAR(ServerTime(""), EncodeTime(23, 30, 0, 0), 1e-9);
  g_local_clock += 2.0 / 24;  // the server's 01:30 of the next day
  EXPECT_EQ(ServerToday(""), EncodeDate(2026, 2, 1));
  EXPECT_NEAR(ServerTime(""), EncodeTime(1, 30, 0, 0), 1e-9);
  // The date moved on without a second question, so what is kept is the distance between the
  // clocks and not the server's date.
  EXPECT_EQ(g_server_calls, 1);
}

TEST_F(DefaultsTest, ServerNowIsTheLocalClockWithoutTheServersMethod) {
  g_server_known = false;
  EXPECT_EQ(ServerNow(""), g_local_clock);
  // The failed question must not be remembered: once the server answers, its time is used again.
  g_server_known = true;
  EXPECT_EQ(ServerNow(""), g_local_clock + kServerAhead);
}

TEST_F(DefaultsTest, InsideTheServerTodayIsTheLocalClock) {
  // Replaces the fixture's fake; TearDown still restores the routine saved in SetUp.
  InServerRoutine().Exchange([] { return true; });
  EXPECT_EQ(ServerToday(""), EncodeDate(2026, 1, 15));
  EXPECT_EQ(g_server_calls, 0);
}

std::string Base64(const std::string& bytes) {
  std::string text;
  // The last arguments ask for line breaks after every 16 characters, so even a short record is
  // wrapped.
  CryptoPP::StringSource encoding(bytes, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), true, 16));
  return text;
}

TEST_F(DefaultsTest, EncodedRecordDefaultsCopyRowsByFieldName) {
  // Differs from teste.Item in field order and has OUTRO besides, so copying by position would put
  // values in the wrong fields.
  std::unique_ptr<TkuvRecordset> saved =
      test::MakeRecordset({{"QUANTIDADE", 'N'}, {"OUTRO", 'A', 5}, {"PRODUTO", 'A', 10}});
  saved->AppendValues(std::vector<Variant>{Variant(3), Variant("x"), Variant("Parafuso")});
  saved->AppendValues(std::vector<Variant>{Variant::Null(), Variant("y"), Variant("Porca")});
  const std::string encoded = Base64(saved->SaveToString());
  // Makes sure the input really has line breaks; without them the test would not exercise their
  // removal.
  ASSERT_NE(encoded.find('\n'), std::string::npos) << "line breaks are skipped";

  std::string text;
  DecodeRecordDefault("teste.Item", encoded, text);
  TkuvRecordset record;
  record.SetDefinitionName("teste.Item");
  record.SetAsString(text);
  ASSERT_EQ(record.RecordCount(), 2);
  // OUTRO is gone, as the record type has no such field.
  ASSERT_EQ(record.FieldCount(), 2);
  record.GoTo(0);
  EXPECT_EQ(record.GetValue("PRODUTO").ToString(), "Parafuso");
  EXPECT_EQ(record.GetValue("QUANTIDADE").ToInt(), 3);
  record.GoTo(1);
  EXPECT_EQ(record.GetValue("PRODUTO").ToString(), "Porca");
  EXPECT_TRUE(record.IsNull(record.FieldIndex("QUANTIDADE")));

  TKUVSymbolDefs defs;
  TKUVSymbolDef& def = defs.AddSymbol("ITENS");
  def.SetDataType('R');
  def.SetTypeName("teste.Item");
  Variant value;
  // The same text through the rules: type R and no call, so the expression is decoded as a record.
  EvaluateDefault(view_, def, encoded, value, "");
  EXPECT_EQ(value.ToString(), text);
}

std::string g_warning;
int32_t CaptureWarning(const std::string& text, const std::string& caption, uint32_t) {
  // Caption and text share one string so that a single comparison covers both; the caption is
  // empty, hence the leading "|" expected below.
  g_warning = caption + "|" + text;
  return 1;
}

std::string g_displayed;
void CaptureDisplayed(std::exception_ptr error) {
  try {
    // An exception_ptr cannot be read directly, so it is thrown again to reach its message.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    g_displayed = e.what();
  }
}

TEST_F(DefaultsTest, ParametersAndNewRowsTakeTheirDefaults) {
  view_.SetTransaction("teste.Item");
  // Set after SetTransaction, which supplies the parameter fields. On the 15th "day" gives 15.
  view_.GetParamsRecordset()->FieldDef(1).DefaultExpression = "day";
  view_.GetParamsRecordset()->FieldDef(0).DefaultExpression = "'Prego'";
  ApplyParamDefaults(view_);
  EXPECT_EQ(view_.GetParam("QUANTIDADE").ToInt(), 15);
  EXPECT_EQ(view_.GetParam("PRODUTO").ToString(), "Prego");

  auto rows = test::MakeRecordset({{"PRODUTO", 'A', 10}, {"QUANTIDADE", 'N'}, {"ENTREGA", 'D'}});
  // The three fields cover the three outcomes: an unclosed list fails in evaluation, a word on a
  // number field passes evaluation and fails in assignment, and the date succeeds.
  rows->FieldDef(0).DefaultExpression = "(sem fim";
  rows->FieldDef(1).DefaultExpression = "Muitos";
  rows->FieldDef(2).DefaultExpression = "today + 1";
  // release() gives up the test's ownership, so rows must not be used after this.
  view_.SetClientRecordset(rows.release());
  view_.Open();
  TMessageBoxProc saved = MessageBoxRoutine().Exchange(&CaptureWarning);
  TApplicationExceptionHandler savedHandler = SetApplicationExceptionHandler(&CaptureDisplayed);
  // Appending the row applies the result defaults, so both handlers are in place just around it.
  view_.Append();
  SetApplicationExceptionHandler(savedHandler);
  MessageBoxRoutine().Exchange(saved);
  EXPECT_EQ(g_displayed, std::string("Erro na expressão"_w)) << "a failing expression is displayed and skipped";
  // The last field is filled although the two before it failed, which shows that the loop goes on.
  EXPECT_EQ(view_.FieldByName("ENTREGA").AsDateTime(), EncodeDate(2026, 1, 16));
  EXPECT_TRUE(view_.FieldByName("PRODUTO").IsNull());
  EXPECT_TRUE(view_.FieldByName("QUANTIDADE").IsNull());
  // rfind from position 0 tests the beginning only; the reason in parentheses comes from the
  // failed conversion and is not compared.
  EXPECT_EQ(g_warning.rfind("|Erro atribuindo default ao campo QUANTIDADE (", 0), 0u) << g_warning;
  EXPECT_FALSE(view_.Modified()) << "defaults do not count as the user's changes";
}

}  // namespace
}  // namespace kuv
