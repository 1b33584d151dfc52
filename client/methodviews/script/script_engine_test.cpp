/*
 * Runs small scripts through the probe and checks what they emit, which errors they raise and
 * which dialogs they open. Two tables drive most of it: one pairs sources with expected output,
 * the other pairs faulty sources with the exact compile message. The remaining tests cover errors
 * at run time, damaged or very deeply nested input, and the replaceable message dialog.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"

#include "client/methodviews/script/script_test_probe.h"
#include "platform/values/value_errors.h"
#include "server/common/objects/message_boxes.h"

namespace kuv::script {
namespace {

struct TOutcome {
  const char* name;
  const char* source;
  // Each emitted value is followed by "|", so Emit(14); Emit(20) reads "14|20|".
  const char* emitted;
};

// The damaged-script test picks its source by position, entry 3 ("routines"), so an entry inserted
// before that one changes what it mutates. In the first entry, -7 mod 3 gives -1 because the
// remainder takes the sign of the left operand, and "not False and False" gives False because
// "not" binds tighter than "and".
const TOutcome kOutcomes[] = {
    {"precedence", "Emit(2 + 3 * 4); Emit((2 + 3) * 4); Emit(7 div 2); Emit(-7 mod 3); Emit(-2 * 3);"
                   "Emit(not False and False); Emit(1 + 2 = 3); Emit(6 / 4); Emit(5 xor 1);",
     "14|20|3|-1|-6|False|True|1.5|4|"},
    {"texts", "var s: string; begin Emit('It''s' + #65#$42'c'); s := 'abc'; s[2] := 'X'; Emit(s); Emit(s[3]);"
              "Emit(Copy('abcdef', 2, 3)); Emit(Copy('abc', 0, 9)); Emit(Pos('cd', 'abcdef')); Emit(Pos('z', 'abc'));"
              "Emit(Length(s)); Emit(Trim(#9' a b '#13)); Emit(UpperCase('mixed')); Emit(LowerCase('MiX')) end.",
     "It'sABc|aXc|c|bcd|abc|3|0|3|a b|MIXED|mix|"},
    {"loops", "var i, n: Integer; begin for i := 1 to 3 do Emit(i); for i := 3 downto 1 do if i = 2 then continue else Emit(i);"
              "for i := 2 to 1 do Emit('never'); n := 0; while True do begin n := n + 1; if n = 3 then break end; Emit(n);"
              "repeat n := n - 1 until n = 0; Emit(n) end.",
     "1|2|3|3|1|3|0|"},
    {"routines",
     "procedure AddTwo(var x: Integer); begin x := x + 2 end;\n"
     "function Fact(n: Integer): Integer; begin if n <= 1 then Fact := 1 else Result := n * Fact(n - 1) end;\n"
     "function Sign(n: Integer): string; begin if n < 0 then exit('neg'); Result := 'pos' end;\n"
     "procedure Early; begin Emit('a'); exit; Emit('b') end;\n"
     "var v: Integer; begin v := 1; AddTwo(v); Emit(v); Emit(Fact(5)); Emit(Sign(-1)); Emit(Sign(1)); Early end.",
     "3|120|neg|pos|a|"},
    {"arrays",
     "function Sum(const a: array of const): Integer; var i: Integer; begin Result := 0;"
     " for i := Low(a) to High(a) do Result := Result + a[i] end;\n"
     "var v: Variant; begin Emit(Sum([1, 2, 3])); Emit(Sum([])); v := [10, 'x']; v[1] := 'y'; Emit(v[0]); Emit(v[1]);"
     " Emit(Length(v)); Emit(2 in [1, 2]); Emit('q' in ['a']) end.",
     "6|0|10|y|2|True|False|"},
    {"exceptions",
     "begin try raise Exception.Create('boom') except on E: Exception do Emit(E.Message) end;"
     " try try Emit(1 div 0) finally Emit('cleanup') end except Emit('caught') end;"
     " try StrToInt('x') except on Exception do Emit('conv') end;"
     " try try raise Exception.Create('inner') except raise end except on X: Exception do Emit('again ' + X.Message) end end.",
     "boom|cleanup|caught|conv|again inner|"},
    {"case", "var i: Integer; begin for i := 0 to 5 do case i of 0: Emit('zero'); 1, 2: Emit('small'); 3..4: Emit('mid');"
             " else Emit('big') end end.",
     "zero|small|small|mid|mid|big|"},
    {"short circuit and case of names", "VAR X: integer; begin x := 0; if (X <> 0) and (10 div x > 1) then Emit('no'); "
                                        "if (x = 0) or (10 div x > 1) then EMIT('yes') end.",
     "yes|"},
    {"typed variables convert", "var i: Integer; s: string; b: Boolean; v: Variant; begin i := '42'; Emit(i + 1); s := 7; Emit(s + '!');"
                                " b := 1; Emit(b); Emit(StrToIntDef('x', 5)); Emit(FormatFloat('0.00', 1.5)); Emit(VarIsNull(v)) end.",
     "43|7!|True|5|1.50|False|"},
    {"statements without begin", "const K = 2 * 3; Emit(K); Emit(IntToStr(K) + 'x');", "6|6x|"},
};

class ScriptOutcome : public ::testing::TestWithParam<TOutcome> {};

TEST_P(ScriptOutcome, EmitsWhatThePascalRulesGive) {
  const TOutcome& o = GetParam();
  EXPECT_EQ(RunWithProbe(o.source), o.emitted) << o.source;
}

// Test names cannot hold spaces, so other characters become underscores: "statements without
// begin" turns into "statements_without_begin". Two entries must not end up with the same name,
// since gtest needs unique ones.
INSTANTIATE_TEST_SUITE_P(Script, ScriptOutcome, ::testing::ValuesIn(kOutcomes), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n) {
    // The cast matters because isalnum is undefined for negative char values.
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
});

struct TCompileFault {
  const char* source;
  const char* message;
};

// Line 1 is the uses line the probe puts first.
const TCompileFault kCompileFaults[] = {
    {"begin\n  Foo := 1;\nend.", "Line 3, column 3: Undeclared identifier: 'Foo'"},
    {"var i: Integer;\nbegin i := 1 i := 2 end.", "Line 3, column 14: ';' expected but 'i' found"},
    {"procedure P(var x: Integer); begin end;\nP(3);", "Line 3, column 3: Variable required"},
    {"break;", "Line 2, column 1: 'break' outside a loop"},
    {"uses nada;", "Line 2, column 6: Unit not found: 'nada'"},
    {"var t: TNada;", "Line 2, column 8: Undeclared identifier: 'TNada'"},
    {"Emit(Copy('a', 1));", "Line 2, column 6: Not enough actual parameters: 'Copy'"},
    {"Emit('abc);", "Line 2, column 6: Unterminated string"},
    {"raise;", "Line 2, column 1: Re-raising is allowed only in an exception handler"},
    {"procedure A; procedure B; begin end; begin end;", "Line 2, column 14: Nested routines are not supported"},
    {"var x: Integer; var x: string;", "Line 2, column 21: Identifier redeclared: 'x'"},
    {"const K = Emit;", "Line 2, column 11: Constant expression expected"},
    {"1 + 2;", "Line 2, column 1: Statement expected but number found"},
    {"Emit(1) { open", "Line 2, column 9: Unterminated comment"},
};

TEST(Script, CompileErrorsNameTheirLineAndColumn) {
  for (const TCompileFault& f : kCompileFaults) {
    try {
      RunWithProbe(f.source);
      // Reached only when the script compiled and ran without an error. Without this line such an
      // entry would pass unnoticed.
      ADD_FAILURE() << "compiled: " << f.source;
    } catch (const EScriptCompileError& e) {
      EXPECT_EQ(e.Message(), f.message) << f.source;
    }
  }
}

TEST(Script, NothingRunsWhenTheModuleDoesNotCompile) {
  // Emit stands before the undeclared name, so the empty output shows that the whole module is
  // compiled before its first statement runs.
  EXPECT_THROW(RunWithProbe("Emit('ran'); Undeclared;"), EScriptCompileError);
  EXPECT_EQ(ProbeOutput(), "");
}

TEST(Script, RunErrorsReachTheCallerWithTheirClass) {
  EXPECT_THROW(RunWithProbe("Emit(1 div 0);"), EDivByZero);
  // Text positions run from 1 to the length, so 3 is just past the end of 'ab'.
  EXPECT_THROW(RunWithProbe("var s: string; begin s := 'ab'; Emit(s[3]) end."), Exception);
  EXPECT_THROW(RunWithProbe("raise Exception.Create('parado');"), Exception);
  // Run a second time because EXPECT_THROW checks only the class and gives no access to the
  // message.
  try {
    RunWithProbe("raise Exception.Create('parado');");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "parado");
  }
  // Runaway recursion ends as an error, not a crash.
  EXPECT_THROW(RunWithProbe("procedure R; begin R end; R;"), Exception);
}

TEST(Script, DamagedOrDeeplyNestedScriptsFailCleanly) {
  // 5000 brackets, and below 3000 nested "if" statements, must end in a compile error instead of
  // using up the native stack.
  EXPECT_THROW(RunWithProbe("Emit(" + std::string(5000, '(') + "1" + std::string(5000, ')') + ");"), EScriptCompileError);
  std::string nested;
  for (int i = 0; i < 3000; ++i) nested += "if True then ";
  EXPECT_THROW(RunWithProbe(nested + "Emit(1);"), EScriptCompileError);
  const std::string valid = kOutcomes[3].source;
  // The fixed seed starts the generator in the same state on every run, so a failure can be
  // repeated.
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    // A damaged script may still compile and run, or raise any Exception. What fails the test is a
    // crash or an exception of another kind.
    try {
      RunWithProbe(test::MutateBytes(valid, random));
    } catch (const Exception&) {
    }
  }
}

// The dialog routine is a plain function without a context argument, so its answer and its record
// live in globals that the test sets before the run.
int32_t g_dialogAnswer = 0;
std::string g_dialogSeen;
int32_t RecordDialog(const std::string& text, TMsgDlgType kind, uint32_t buttons, int32_t) {
  g_dialogSeen += text + ":" + std::to_string(kind) + ":" + std::to_string(buttons) + ";";
  return g_dialogAnswer;
}

TEST(Script, DialogsGoThroughTheProgramsMessageDialog) {
  // The routine is shared by the whole program. Exchange returns the previous one, which is put
  // back after the run so that other tests do not reach the recorder.
  TMessageDlgProc saved = MessageDlgRoutine().Exchange(RecordDialog);
  g_dialogSeen.clear();
  g_dialogAnswer = 6;  // mrYes
  std::string out = RunWithProbe(
      "ShowMessage('oi'); if MessageDlg('seguir?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then Emit('sim');");
  MessageDlgRoutine().Exchange(saved);
  EXPECT_EQ(out, "sim|");
  // Each dialog is recorded as text:kind:buttons. ShowMessage arrives as kind 4 with buttons 4,
  // while the question arrives as kind 3 with its set [mbYes, mbNo] packed into the number 3.
  EXPECT_EQ(g_dialogSeen, "oi:4:4;seguir?:3:3;");
}

}  // namespace
}  // namespace kuv::script
