// Remote calls inside the server: through the calling thread's server context.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/stream.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/process/activity_list.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/remote/client_recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/package_test_util.h"
#include "server/common/remote/remote_call_test_util.h"
#include "server/common/remote/remote_error.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {
namespace {

using namespace remote_test;
using package_test::I32;

// The host's context: remembers the last call and answers by method name
// (teste.erro kind 2, teste.vazio kind 3 without a stream, teste.quebra
// raises, teste.parcial kind 5, others their parameters as rows).
class TTestContext : public TInterfacedObject, public IkuvServerContext {
 public:
  KUV_INTERFACED(TTestContext, IkuvServerContext)
  std::string MethodName() override { return "teste.chamador"; }
  std::string UserName() override { return "maria"; }
  int32_t LinePrefix() override { return 0; }
  int32_t LogLevel() override { return 1; }
  int32_t LogMode() override { return 0; }

  void Execute(const std::string& method, const std::string& contextText, IStream* params, IntfPtr<IStream>& result,
               uint8_t& kind) override {
    ++Calls;
    Method = method;
    ContextText = contextText;
    ParamBytes = ReadWholeStream(*params);
    Received = std::make_unique<TkuvRecordset>();
    Received->SetDefinitionName(method);
    TMemoryStream stream(ParamBytes);
    Received->LoadFromStream(stream, true);
    if (method == "teste.quebra") throw Exception("contexto quebrado");
    if (method == "teste.erro") {
      kind = 2;
      result = BytesToStream("falhou: " + Received->GetValue("NOME").ToString());
    } else if (method == "teste.vazio") {
      kind = 3;
    } else {
      kind = method == "teste.parcial" ? 5 : 1;
      result = BytesToStream(Received->SaveToString());
    }
  }

  int Calls = 0;
  std::string Method, ContextText, ParamBytes;
  std::unique_ptr<TkuvRecordset> Received;
};

class InProcessCall : public ::testing::Test {
 protected:
  void SetUp() override { SetTestServerContext(context_.get()); }
  void TearDown() override { SetTestServerContext(nullptr); }

  IntfPtr<TTestContext> context_{new TTestContext};
};

TEST_F(InProcessCall, SendsTheParametersWithFullDefinitionsAndReceivesRows) {
  int32_t activities = ActivityListInstance().Count();
  std::vector<std::string> names{"NOME", "VALOR"};
  std::vector<Variant> values{Variant("ana"), Variant(5)};
  auto result = KuvCall("srv:6010@vendas:teste.eco", names, values);

  // version 1, flags 0x11, then the tag chunk carrying the data source
  const std::string tag = "KUVREQUEST/DEFAULTDS/1.0";
  std::string tags = I32(1) + I32(static_cast<int32_t>(tag.size())) + tag + I32(6) + "vendas";
  std::string prefix = std::string("\x01\x11", 2) + I32(static_cast<int32_t>(tags.size())) + tags;
  EXPECT_EQ(context_->ParamBytes.substr(0, prefix.size()), prefix);
  EXPECT_EQ(context_->Method, "teste.eco") << "the server part is ignored inside the server";
  EXPECT_EQ(context_->ContextText, "");

  EXPECT_EQ(result->ServerAddress(), "") << "KuvCall's server replaces the address's";
  EXPECT_EQ(result->DataSource(), "vendas");
  EXPECT_EQ(result->ActivityId(), -1);
  EXPECT_EQ(ActivityListInstance().Count(), activities);
  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(result->GetValue("NOME").ToString(), "ana");
  EXPECT_EQ(result->GetValue("VALOR").ToInt(), 5);
  EXPECT_TRUE(result->Complete());
  EXPECT_FALSE(result->Executing());
  EXPECT_EQ(result->PendingCalls(), 0);
  EXPECT_EQ(result->Header().ResultKind(), 1);

  std::string log = ReadCallLog();
  EXPECT_NE(log.find("KUVCLIENT_CALL_START teste.eco\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("KUVCLIENT_CALL_END teste.eco "), std::string::npos) << log;
}

TEST_F(InProcessCall, ValuesGoByPositionOrByNameAndEmptyTextsArriveAsNull) {
  std::vector<Variant> values{Variant("ana"), Variant(7), Variant("")};
  std::vector<Variant> row;
  for (const std::vector<std::string>& names : {std::vector<std::string>{}, std::vector<std::string>{""},
                                                std::vector<std::string>{"NOME", "VALOR", "TEXTO"}}) {
    ASSERT_TRUE(KuvCallValues("teste.eco", names, values, row));
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].ToString(), "ana");
    EXPECT_EQ(row[1].ToInt(), 7);
    EXPECT_TRUE(row[2].IsNull());
    EXPECT_TRUE(context_->Received->IsNull(2));
  }
  std::vector<std::string> reversed{"VALOR", "NOME"};
  std::vector<Variant> two{Variant(9), Variant("bia")};
  ASSERT_TRUE(KuvCallValues("teste.eco", reversed, two, row));
  EXPECT_EQ(row[0].ToString(), "bia");
  EXPECT_EQ(row[1].ToInt(), 9);
}

TEST_F(InProcessCall, NamesThatDoNotMatchTheValuesRaiseBeforeAnythingIsSent) {
  std::vector<std::string> names{"A", "B"};
  std::vector<Variant> values{Variant(1), Variant(2), Variant(3)};
  try {
    KuvCall("teste.eco", names, values);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Parameter list and names don't match");
  }
  EXPECT_EQ(context_->Calls, 0);
}

TEST_F(InProcessCall, AnErrorAnswerRaisesOrIsLeftInTheRecordset) {
  std::vector<Variant> values{Variant("ana")};
  try {
    KuvCall("teste.erro", {}, values);
    FAIL();
  } catch (const EkuvRemoteError& e) {
    EXPECT_EQ(e.Message(), "falhou: ana");
  }

  TkuvClientRecordset call;
  int completed = 0;
  call.SetOnCallComplete([&](TkuvClientRecordset&) { ++completed; });
  call.SetDefinitionName("teste.erro");
  call.Execute(*Params("teste.erro", "bia", 1));
  EXPECT_TRUE(call.HasError());
  EXPECT_EQ(call.ErrorText(), "falhou: bia");
  EXPECT_TRUE(call.Complete());
  EXPECT_EQ(completed, 1);
}

TEST_F(InProcessCall, RaisedErrorsGoThroughTheCaptionMacrosAndDebugPutsRemoteErrorInFront) {
  ScratchFolder folder;
  std::ofstream(folder / "captions.bin") << "ana;Maria\r\n";
  SetMacroCaptionFile(folder / "captions.bin");
  for (bool debug : {false, true}) {
    TClientSettingsScope settings([debug](TkuvClientSettings& s) { s.Debug = debug; });
    TkuvClientRecordset call;
    call.SetRaiseErrors(true);
    call.SetDefinitionName("teste.erro");
    std::string expected = std::string(debug ? "Remote Error:" : "") + "falhou: Maria";
    try {
      call.Execute(*Params("teste.erro", "ana", 1));
      ADD_FAILURE() << debug;
    } catch (const EkuvRemoteError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_EQ(call.ErrorText(), expected);
  }
  SetMacroCaptionFile(folder / "absent.bin");
}

TEST_F(InProcessCall, KuvCallRecordsetAnswersTheFirstRowAndLeavesTheParametersToTheCaller) {
  auto params = Params("teste.eco", "ana", 5);
  std::vector<Variant> row;
  ASSERT_TRUE(KuvCallRecordset("vendas:teste.eco", *params, row));
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].ToString(), "ana");
  EXPECT_EQ(row[1].ToInt(), 5);
  EXPECT_TRUE(row[2].IsNull()) << "an empty text of no fixed size gives null";
  EXPECT_EQ(params->RecordCount(), 1);
  EXPECT_EQ(params->Tags().GetTag("KUVREQUEST/DEFAULTDS/1.0"), "vendas");

  auto none = Params("teste.vazio", "ana", 5);
  EXPECT_FALSE(KuvCallRecordset("teste.vazio", *none, row));
  EXPECT_EQ(row.size(), 3u);
  auto failing = Params("teste.erro", "bia", 5);
  EXPECT_THROW(KuvCallRecordset("teste.erro", *failing, row), EkuvRemoteError);
}

TEST_F(InProcessCall, NoDataCompletesWithoutRowsOrError) {
  TkuvClientRecordset call;
  call.SetDefinitionName("teste.eco");
  call.Execute(*Params("teste.eco", "ana", 1));
  ASSERT_EQ(call.RecordCount(), 1);
  call.SetDefinitionName("teste.vazio");
  call.Execute(*Params("teste.vazio", "ana", 1));
  EXPECT_EQ(call.Header().ResultKind(), 3);
  EXPECT_EQ(call.RecordCount(), 0) << "no rows of the call before";
  EXPECT_FALSE(call.HasError());
  EXPECT_TRUE(call.Complete());
  EXPECT_TRUE(call.Eof());

  std::vector<Variant> row;
  std::vector<Variant> values{Variant("ana")};
  EXPECT_FALSE(KuvCallValues("teste.vazio", {}, values, row));
  EXPECT_EQ(row.size(), 3u);
}

TEST_F(InProcessCall, AFailureOnTheWayBecomesTheCallersErrorText) {
  TkuvClientRecordset call;
  call.SetDefinitionName("teste.quebra");
  call.Execute(*Params("teste.quebra", "ana", 1));
  EXPECT_EQ(call.Header().ResultKind(), 2);
  EXPECT_EQ(call.ErrorText(), "Erro chamando teste.quebra:contexto quebrado");
}

TEST_F(InProcessCall, ANonFinalKindLeavesTheCallIncomplete) {
  TkuvClientRecordset call;
  call.SetDefinitionName("teste.parcial");
  call.Execute(*Params("teste.parcial", "ana", 1));
  EXPECT_FALSE(call.Complete());
  EXPECT_EQ(call.RecordCount(), 1);
  call.Last();
  call.Next();
  EXPECT_FALSE(call.Eof()) << "more may come";
}

TEST_F(InProcessCall, BeforeCallSeesTheFilledHeader) {
  TkuvClientRecordset call;
  call.SetDefinitionName("teste.eco");
  call.SetPageSize(25);
  int32_t number = -1;
  call.SetOnBeforeCall([&](TkuvClientRecordset&, TkuvCallHeader& header, TkuvRecordset& params) {
    number = header.RequestNumber();
    EXPECT_EQ(header.ResultKind(), 0);
    EXPECT_EQ(params.Tags().GetTag("KUVREQUEST/DEFAULTDS/1.0"), "");
  });
  call.Execute(*Params("teste.eco", "ana", 1));
  EXPECT_EQ(call.RequestNumber(), number);
  EXPECT_EQ(call.Header().Mode(), 3);
  EXPECT_EQ(call.Header().RecordCount(), 25);
  EXPECT_EQ(call.Header().Version(), 7);
  EXPECT_EQ(call.Header().MethodName(), "teste.eco");
}

}  // namespace
}  // namespace kuv
