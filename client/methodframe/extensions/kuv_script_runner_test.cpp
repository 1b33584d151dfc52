// Behaviour scripts: the stored text as comma text, the objects each
// behaviour sees, the frame's operations, and calls of server methods
// through the remote-call tests' server (every interface has NOME, VALOR
// and TEXTO).
#include "client/methodframe/extensions/kuv_script_runner.h"

#include "client/methodframe/extensions/field_info_script.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/script/script_lexer.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/remote/remote_call_test_util.h"

namespace kuv {
namespace {

// A global, because the dialog routine is a plain function that cannot reach the fixture; SetUp
// empties it so that no text carries over from an earlier test.
std::vector<std::string> g_shown;
// Answers mrOk at once, so a script's ShowMessage never waits for a user.
int32_t RecordDialog(const std::string& text, TMsgDlgType, uint32_t, int32_t) {
  g_shown.push_back(text);
  return mrOk;
}

// Logs each operation with a closing semicolon, so one string comparison checks both which calls
// came and their order.
class TRecordingFrame : public TScriptedFrame {
 public:
  void Edit() override { calls += "Edit;"; }
  void Post() override { calls += "Post;"; }
  void Clear() override { calls += "Clear;"; }
  void ReloadFieldInfo() override { calls += "ReloadFieldInfo;"; }
  void ReloadMustHave() override { calls += "ReloadMustHave;"; }
  TkuvParamsView* ParamsView() override { return params; }

  std::string calls;
  // Null stands for a frame that is not bound to parameters.
  TkuvParamsView* params = nullptr;
};

// The stored form of a script: its lines quoted as comma text.
std::string Stored(std::initializer_list<std::string> lines) {
  // The lines a and b "c" come out as "a","b ""c""": each line is quoted and each inner quote
  // doubled, which the runner's comma-text split undoes.
  std::string text;
  for (const std::string& line : lines) {
    text += text.empty() ? "\"" : ",\"";
    for (char c : line) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

// Gives each test an appended parameter record and a frame that answers with it, and replaces the
// process-wide dialog routine while the test runs.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown.clear();
    // Exchange hands back the routine that was installed, and TearDown puts it back so that later
    // tests do not record into g_shown.
    saved_dialog_ = MessageDlgRoutine().Exchange(&RecordDialog);
    view_.SetTransaction("teste.Cadastro");
    params_.SetMethodView(&view_);
    params_.Open();
    params_.Append();
    frame_.params = &params_;
  }
  void TearDown() override { MessageDlgRoutine().Exchange(saved_dialog_); }

  // The frame is always passed, but field and info stay null unless the test gives them, and then
  // the script has no object of that name.
  bool Run(TBehaviorType type, const std::string& stored, TField* field = nullptr, TExternalFieldInfo* info = nullptr) {
    TBehavior behavior{type, stored};
    return RunBehavior(&behavior, field, info, &frame_);
  }

  TkuvMethodView view_;
  TkuvParamsView params_;
  TRecordingFrame frame_;
  TMessageDlgProc saved_dialog_ = nullptr;
};

// The first text splits into five lines: begin, three ShowMessage calls and end. The last call
// needs no quotes because it holds neither a blank nor a comma.
TEST_F(ScriptRunnerTest, TheStoredTextIsReadAsCommaText) {
  // Quoted items keep commas, blanks and doubled quotes; blanks outside
  // quotes split lines, so an unquoted text literal with a blank breaks.
  EXPECT_TRUE(Run(btPost, "begin \"ShowMessage('a, b');\",\"ShowMessage('dito \"\"x\"\"');\"  ShowMessage('c');,end."));
  EXPECT_EQ(g_shown, (std::vector<std::string>{"a, b", "dito \"x\"", "c"}));
  try {
    Run(btPost, "begin,ShowMessage('a b');,end.");
    FAIL();
  } catch (const script::EScriptCompileError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Line 3,", 0), 0u) << error.what();  // after the uses line
  }
}

// A null behaviour and an empty script both answer false, while a script given no field,
// information or frame still runs.
TEST_F(ScriptRunnerTest, NothingRunsWithoutAScriptAndAScriptNeedsNoObjects) {
  EXPECT_FALSE(RunBehavior(nullptr, nullptr, nullptr, &frame_));
  EXPECT_FALSE(Run(btPost, ""));
  const TBehavior alone{btPost, Stored({"ShowMessage(VarToStr('sozinho'));"})};
  EXPECT_TRUE(RunBehavior(&alone, nullptr, nullptr, nullptr));
  EXPECT_EQ(g_shown, std::vector<std::string>{"sozinho"});
}

// The script works directly on info here, with no copying back, so even Enabled shows its new
// value. ReadOnly starts false and is inverted to true.
TEST_F(ScriptRunnerTest, AFieldInfoScriptChangesWhatTheFrameReadsBack) {
  TExternalFieldInfo info{"UF", false, false, true, "Estado", true};
  Run(btGetFieldInfo, Stored({"if FieldInfo.Name = 'UF' then", "begin", "  FieldInfo.Visible := False;",
                              "  FieldInfo.Caption := 'Unidade ' + FieldInfo.Caption;",
                              "  FieldInfo.Enabled := False;", "  FieldInfo.ReadOnly := not FieldInfo.ReadOnly;",
                              "  FieldInfo.CustomLookup := True;", "end;"}),
      nullptr, &info);
  EXPECT_FALSE(info.Visible);
  EXPECT_EQ(info.Caption, "Unidade Estado");
  EXPECT_FALSE(info.Enabled);
  EXPECT_TRUE(info.ReadOnly);
  EXPECT_TRUE(info.CustomLookup);
}

// One script runs on two entries. The first has no enabled expression and gets "FALSE" with
// Enabled 0; the second has one, so both its expression and Enabled stay.
TEST_F(ScriptRunnerTest, TheFrameTakesBackWhatAFieldInfoScriptChangedAndStoresDisablingAsFALSE) {
  const std::string script = Stored({"FieldInfo.Name := 'OUTRO'; FieldInfo.Visible := False;",
                                     "FieldInfo.Caption := 'Nome do cliente'; FieldInfo.Enabled := False;"});
  TBehavior behavior{btGetFieldInfo, script};
  TFieldInfo nome;
  nome.Name = "NOME";
  nome.Visible = 1;
  EXPECT_TRUE(RunFieldInfoScript(&behavior, nome, &frame_));
  EXPECT_EQ(nome.Name, "NOME") << "the name is not taken back";
  EXPECT_EQ(nome.Visible, 0);
  EXPECT_EQ(nome.Caption, "Nome do cliente");
  EXPECT_EQ(nome.EnabledExpression, "FALSE");
  EXPECT_EQ(nome.Enabled, 0);

  TFieldInfo uf;
  uf.Name = "UF";
  uf.EnabledExpression = "VALOR > 1";
  RunFieldInfoScript(&behavior, uf, &frame_);
  EXPECT_EQ(uf.EnabledExpression, "VALOR > 1") << "an expression of its own stays";
  EXPECT_EQ(uf.Enabled, 1);
  EXPECT_FALSE(RunFieldInfoScript(nullptr, uf, &frame_));
}

// "Campinas" in capitals followed by the field count 3 gives CAMPINAS3, and its length gives 8.
// Field.Clear comes last because the lines before it still read the value.
TEST_F(ScriptRunnerTest, ADataChangeScriptSeesItsFieldAndChangesAnother) {
  TField& nome = params_.FieldByName("NOME");
  nome.SetAsString("Campinas");
  Run(btDataChanged, Stored({"Frame.ParamsView.FieldByName('TEXTO').AsString :=",
                             "  UpperCase(Field.AsString) + IntToStr(Frame.ParamsView.FieldCount);",
                             "Frame.ParamsView.FieldByName('VALOR').Value := Length(Field.Value);", "Field.Clear;"}),
      &nome);
  EXPECT_EQ(params_.FieldByName("TEXTO").AsString(), "CAMPINAS3");
  EXPECT_EQ(params_.FieldByName("VALOR").AsInteger(), 8);
  EXPECT_TRUE(nome.IsNull());
}

TEST_F(ScriptRunnerTest, ScriptsSeeOnlyTheObjectsTheirBehaviourHas) {
  try {
    Run(btPost, Stored({"Frame.Post;", "Field.Clear;"}));
    FAIL();
  } catch (const script::EScriptCompileError& error) {
    EXPECT_EQ(std::string(error.what()), "Line 3, column 1: Undeclared identifier: 'Field'");
  }
  EXPECT_EQ(frame_.calls, "") << "nothing runs of a script that does not compile";
}

TEST_F(ScriptRunnerTest, FrameOperationsAndRefreshIsEdit) {
  Run(btPost, Stored({"Frame.Edit; Frame.Refresh; Frame.Post; Frame.Clear;", "Frame.ReloadFieldInfo; Frame.ReloadMustHave;"}));
  EXPECT_EQ(frame_.calls, "Edit;Edit;Post;Clear;ReloadFieldInfo;ReloadMustHave;");
}

// The logged Edit shows that the script compiled and started; the error comes only when ParamsView
// is read, before the message is shown.
TEST_F(ScriptRunnerTest, ParamsViewOnAFrameOfResultFieldsRaises) {
  frame_.params = nullptr;
  try {
    Run(btPost, Stored({"Frame.Edit;", "ShowMessage(IntToStr(Frame.ParamsView.FieldCount));"}));
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "The frame is not bound to parameters");
  }
  EXPECT_EQ(frame_.calls, "Edit;");
  EXPECT_TRUE(g_shown.empty());
}

// The three messages cover a found row, an empty answer and a recordset. The loop counts 3 rows,
// and rs.First then returns to the first row, whose TEXTO is 1000 characters long.
TEST_F(ScriptRunnerTest, ServerCallsAnswerTheFirstRowOrFalseAndARecordsetOfTheRun) {
  remote_test::TTestServer server;
  // The address goes into the script as a quoted literal, for the TargetServer argument of each
  // call.
  const std::string at = "'" + server.Address() + "'";
  Run(btPost, Stored({"var r: Variant; rs: TkuvRecordset; n: Integer;", "begin",
                      "  if kuvCall('teste.eco', ['NOME', 'VALOR'], ['Maria', 7], r, " + at + ") then",
                      "    ShowMessage(r[0] + '/' + VarToStr(r[1]));",
                      "  if not kuvCall('teste.vazio', ['NOME'], ['Ninguem'], r, " + at + ") then ShowMessage('nada');",
                      "  kuvCallEx('teste.grande', ['VALOR'], [3], rs, " + at + ");", "  n := 0;",
                      "  while not rs.Eof do begin n := n + 1; rs.Next; end;",
                      "  rs.Last; rs.Prior; rs.First;",
                      "  ShowMessage(IntToStr(n) + ' ' + IntToStr(Length(VarToStr(rs.FieldValuesByName['TEXTO']))));",
                      "end."}));
  EXPECT_EQ(g_shown, (std::vector<std::string>{"Maria/7", "nada", "3 1000"}));
}

}  // namespace
}  // namespace kuv
