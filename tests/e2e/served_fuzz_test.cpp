// Mutated report, cube and HTML-template definitions and model queries sent
// as ana through a served kuvhost: every call is answered, with its rows or
// an error text, by a server still running, and a normal call is answered
// afterwards. The inputs come from a fixed seed: a failure names the input.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/mdq_corpus.h"

namespace kuv {
namespace {

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

// What a definition's values are replaced by: aggregates and measures where
// any expression may stand, names the universe lacks, texts that are no
// expression, numbers out of range and texts where numbers stand.
constexpr const char* kValues[] = {
    "sum(venda.valor)", "sum(sum(sum(venda.valor)))", "sum(venda.valor, cliente.uf)", "faturamento", "quantidade",
    "count(venda.venda)", "rank(faturamento)", "rsum(faturamento)", "avg(venda.valor)",
    "sum(venda.valor){l: cliente.codigo}{l: cliente.codigo}", "cliente.uf || sum(venda.valor)", "cliente.uf",
    "cliente.nome", "data.mes", "produto.nome", "venda.data", "prompt(':uf')", "literal('1')", "collection(cliente.nome)",
    "x.y", "cliente", "cliente.", "sum(", "((cliente.uf", "'a'", "1/0", "if(cliente.uf = 'SP', 1, 0)", "{l: x}",
    "", " ", "abc", "-1", "0", "99", "2147483648", "1e9", "&amp;", "&lt;x&gt;", "quillomar.mdu", "outro.mdu",
};

// The quoted text after the first marker from at on (a marker that ends
// with the opening quote) replaced by value.
void ReplaceValue(std::string& text, size_t at, std::string_view marker, const char* value) {
  const size_t open = text.find(marker, at);
  if (open == std::string::npos) return;
  const size_t start = open + marker.size();
  const size_t close = text.find('"', start);
  if (close != std::string::npos) text.replace(start, close - start, value);
}

// A copy of text with one to three damages: the value of an attribute
// replaced, a piece of the text repeated or removed, or its bytes damaged.
std::string Mutate(std::string text, std::mt19937& random) {
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (size_t damages = 1 + below(3); damages > 0 && !text.empty(); --damages) {
    const size_t at = below(text.size());
    switch (below(10)) {
      case 0: {  // a piece repeated (an element twice, a level twice)
        const size_t size = 1 + below(std::min<size_t>(400, text.size() - at));
        text.insert(at, text.substr(at, size));
        break;
      }
      case 1:
        text.erase(at, 1 + below(200));
        break;
      case 2:
        text = test::MutateBytes(text, random);
        break;
      case 3:
      case 4:
      case 5:  // the next expression (of an item, a condition) replaced
        ReplaceValue(text, at, "expression=\"", kValues[below(std::size(kValues))]);
        break;
      default:  // the next quoted value (of an attribute, a name) replaced
        ReplaceValue(text, at, "\"", kValues[below(std::size(kValues))]);
    }
  }
  return text;
}

// A query of the corpus with its names and terms replaced or damaged.
std::string MutateQuery(std::string query, std::mt19937& random) {
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (size_t damages = 1 + below(2); damages > 0 && !query.empty(); --damages) {
    const size_t at = below(query.size());
    if (below(2) == 0) {
      query.insert(at, std::string(" ") + kValues[below(std::size(kValues))] + (below(2) ? ", " : " "));
    } else {
      const size_t blank = query.find_first_of(" ,()", at);
      query.replace(at, (blank == std::string::npos ? query.size() : blank) - at, kValues[below(std::size(kValues))]);
    }
  }
  return query;
}

struct TFuzzCall {
  std::string Method;
  std::vector<std::string> Names;
  std::vector<Variant> Values;
  std::string Input;  // what the call carries, to show
};

// The seeded inputs: mutated copies of the sample definitions of each type
// and of the corpus's model queries.
std::vector<TFuzzCall> FuzzCalls(uint32_t seed, int perSample) {
  std::mt19937 random(seed);
  const struct {
    const char* Type;
    const char* File;
  } samples[] = {
      {"mda.report", "clientes_por_uf"}, {"mda.report", "vendas_por_uf"}, {"mda.report", "grafico_vendas"},
      {"mda.report", "amostra_tabelas"}, {"mda.cube", "cubo_vendas"},    {"mda.cube", "cubo_contagem"},
      {"mda.html", "aviso_clientes"},
  };
  std::vector<TFuzzCall> calls;
  for (const auto& sample : samples) {
    const std::string definition = ReadFileBytes(Programs() + "reports/" + sample.File + ".xml");
    for (int i = 0; i < perSample; ++i) {
      const std::string mutated = Mutate(definition, random);
      calls.push_back({"kuvreports.reports.process", {"REPORT_TYPE", "REPORT_SCHEMA"},
                       {Variant(sample.Type), Variant(mutated)}, std::string(sample.File) + " mutated:\n" + mutated});
    }
  }
  const std::vector<TCorpusCase> corpus = CorpusCases();
  for (int i = 0; i < perSample * 2; ++i) {
    const std::string query = MutateQuery(corpus[i % corpus.size()].Query, random);
    calls.push_back({"kuvsystem.mdquery.execute", {"UNIVERSE", "QUERY", "uf"},
                     {Variant("quillomar.mdu"), Variant(query), Variant("SP")}, query});
  }
  std::shuffle(calls.begin(), calls.end(), random);
  return calls;
}

class ServedFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    const std::string folder = folder_->Path();
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=120000\r\n");
    for (const char* file : {"quillomar.kuv", "kuvsystem.kuv", "kuvreports.kuv"})
      WriteFileAtomic(folder + "/" + file, ReadFileBytes(Programs() + file));
    for (const char* sub : {"schema", "mdmeta", "reports", "logos"}) {
      ForceDirectories(folder + "/" + sub);
      for (const std::string& file : ListFiles(Programs() + sub, "*.*"))
        WriteFileAtomic(folder + "/" + sub + "/" + file, ReadFileBytes(Programs() + sub + "/" + file));
    }
    serve_ = new TServeProcess(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + KUVREPORTS_PATH,
                               folder);
    address_ = serve_->Address();
    ASSERT_NE(address_, "") << "the server did not start";
  }
  static void TearDownTestSuite() {
    if (serve_) {
      // Stopped, not killed: the sanitized server's leak check runs at its exit.
      EXPECT_EQ(serve_->Stop(), 0) << "the server's exit";
      // Its output whole on any failure (its start's too): the folder goes
      // now, and a crash's report is only there.
      if (::testing::UnitTest::GetInstance()->current_test_suite()->Failed()) std::cout << serve_->Output() << std::flush;
    }
    delete serve_;
    delete folder_;
  }

  static inline ScratchFolder* folder_ = nullptr;
  static inline TServeProcess* serve_ = nullptr;
  static inline std::string address_;
};

TEST_F(ServedFuzz, EveryMutatedDefinitionAndQueryIsAnswered) {
  const std::vector<TFuzzCall> calls = FuzzCalls(20261218, 220);
  test::LogClientInAs(test::kTestUsers[0]);
  std::atomic<size_t> next{0};
  std::atomic<int> answered{0}, refused{0};
  std::mutex lock;
  std::string failure;  // the inputs whose answers came when the server had ended
  // Three clients at once, as users of one server would be; each that finds
  // the server gone names its input and stops the others: a crash of two
  // inputs at once names both.
  auto client = [&] {
    for (size_t i = next++; i < calls.size(); i = next++) {
      const TFuzzCall& call = calls[i];
      try {
        KuvCall(call.Method, call.Names, call.Values, address_);
        ++answered;
      } catch (const std::exception&) {
        ++refused;
      }
      std::lock_guard<std::mutex> guard(lock);
      if (!serve_->Ended()) continue;
      failure += "\ninput " + std::to_string(i) + " (" + call.Method + "): " + call.Input;
      next = calls.size();
    }
  };
  std::vector<std::thread> clients;
  for (int i = 0; i < 3; ++i) clients.emplace_back(client);
  for (std::thread& thread : clients) thread.join();
  ASSERT_TRUE(failure.empty()) << "the server ended after one of these:" << failure;
  EXPECT_EQ(answered + refused, static_cast<int>(calls.size()));
  EXPECT_GT(answered, 100) << "enough mutations still run";
  EXPECT_GT(refused, 100) << "enough mutations are refused";
  std::unique_ptr<TkuvClientRecordset> rows =
      KuvCall("kuvsystem.mdquery.execute", std::vector<std::string>{"UNIVERSE", "QUERY"},
              std::vector<Variant>{Variant("quillomar.mdu"), Variant("select cliente.uf, sum(venda.valor)")}, address_);
  EXPECT_GT(rows->RecordCount(), 0);
}

}  // namespace
}  // namespace kuv
