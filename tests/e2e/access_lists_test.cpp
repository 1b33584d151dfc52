// The security plug-in's access lists over `kuvhost serve`: kuvaccess loads
// stdplugin.sp as the loading program does, logged in as ana, and lists the
// items of every provider; the data-edit provider's key cache is kept
// across requests and runs and rebuilt when the interface library changes;
// a legacy report the plug-in's settings deny is left out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/loader/file_stamp.h"

namespace kuv {
namespace {

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

void CopyInto(const std::string& folder, const std::string& from, const std::string& name) {
  WriteFileAtomic(folder + "/" + name, ReadFileBytes(from + name));
}

// The lines of one list of kuvaccess's output: its header, then its items.
struct TListed {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Items;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

std::vector<TListed> Lists(const std::string& out) {
  std::vector<TListed> lists;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields = Fields(line);
    if (fields.empty() || fields[0] == "message") continue;
    if (fields[0] == "list")
      lists.push_back({fields, {}});
    else if (!lists.empty())
      lists.back().Items.push_back(fields);
  }
  return lists;
}

// Item fields as kuvaccess prints them.
enum { kNumber, kKind, kFlag, kGranted, kTarget, kKey, kCaption, kAction, kParent, kObjectCaption, kObjectName,
       kKeyField, kText1, kText2, kText3, kLinks, kPointer };

const char* const kDataEdit = "standard.tdataedit&POINTER=\"cli\";Caption=\"Clientes\","
                              "OBJECT=\"cadastros.clientes.Cadastro\";VIEW=\"vw\"";

class AccessLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ScratchFolder;
    client_ = new ScratchFolder;
    const std::string server = server_->Path(), client = client_->Path();
    WriteFileAtomic(server + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=20\r\n[SERVER]\r\nPORT=0\r\n");
    for (const char* file : {"quillomar.kuv", "kuvsystem.kuv", "kuvreports.kuv", "kuvworkflow.kuv"})
      CopyInto(server, Programs(), file);
    ForceDirectories(server + "/schema");
    for (const std::string& file : ListFiles(Programs() + "schema", "*.sql")) CopyInto(server + "/schema", Programs() + "schema/", file);
    ForceDirectories(server + "/appmap");
    for (const char* file : {"reports.inf", "reports_help.inf"}) CopyInto(server + "/appmap", Programs() + "appmap/", file);
    serve_ = new TServeProcess(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + KUVREPORTS_PATH,
                               server);
    const std::string address = serve_->Address();
    ASSERT_NE(address, "") << ReadFileBytes(server + "/serve.err");

    // The loading program's folder: the plug-in with its settings, the
    // interface libraries it reads, and the client's settings.
    WriteFileAtomic(client + "/stdplugin.sp", ReadFileBytes(STDPLUGIN_PATH));
    WriteFileAtomic(client + "/stdplugin.ini", "[REPORTS]\r\nDENIED=138.5\r\n");
    for (const char* file : {"quillomar.kuv", "kuvreports.kuv", "kuvworkflow.kuv", "cadastros.kuv"})
      CopyInto(client, Programs(), file);
    WriteFileAtomic(client + "/senha", test::kTestUsers[0].Password + "\n", 0600);
    WriteFileAtomic(client + "/kuvclient.ini", "[CLIENT]\r\nFORCEADDRESS=" + address + "\r\nUSER=ana\r\nPASSWORD_FILE=" +
                                                   client + "/senha\r\nTIMEOUT=60000\r\n");
  }
  static void TearDownTestSuite() {
    delete serve_;
    delete client_;
    delete server_;
  }

  // kuvaccess's lists for the commands; its errors fail the test.
  static std::vector<TListed> Access(const std::string& options, const std::vector<std::string>& commands) {
    const std::string client = client_->Path();
    std::string command = "env KUV_PROGRAM_PATH=" + client + "/kuvaccess " + KUVACCESS_PATH +
                          " --password-file " + client + "/senha --key-prefix cad --menu-path Menu " + options;
    for (const std::string& c : commands) command += " '" + c + "'";
    TTestProcess run(command + " >" + client + "/access.out 2>" + client + "/access.err");
    EXPECT_EQ(run.Wait(), 0) << ReadFileBytes(client + "/access.err");
    return Lists(ReadFileBytes(client + "/access.out"));
  }

  static ScratchFolder* server_;
  static ScratchFolder* client_;
  static TServeProcess* serve_;
};

ScratchFolder* AccessLists::server_ = nullptr;
ScratchFolder* AccessLists::client_ = nullptr;
TServeProcess* AccessLists::serve_ = nullptr;

TEST_F(AccessLists, EveryProviderListsItsItems) {
  const std::vector<TListed> lists =
      Access("--counter 100 --parameters 'MOSTRAR=\"V\"' --parent-key P",
             {"eventos.tfrmeventos", "producao.tfrmandamento", "eventos.tfrmlimitesdesconto",
              "produtos.tfrmhistoricoproduto", "eventos.tfrmtipospedido", "eventos.tfrmquitarpedidovenda",
              "estoque.tfrmrecebimentoentrada", "coletor.tfrmregraswms", "relatorios.tfrmrelatorios", "nada.nada"});
  ASSERT_EQ(lists.size(), 10u);
  auto captions = [](const TListed& list) {
    std::vector<std::string> out;
    for (const auto& item : list.Items) out.push_back(item[kCaption] + "=" + item[kKey]);
    return out;
  };
  // Events of type V only.
  EXPECT_EQ(captions(lists[0]), (std::vector<std::string>{"Menu\\V01 - Visita a cliente=cad.1",
                                                          "Menu\\V02 - Retorno de visita=cad.3"}));
  EXPECT_EQ(lists[0].Items[0][kAction], "_blank,eventos.tfrmexecutaevento&EVENT=\"1\"");
  // The cycle without phases gives nothing.
  EXPECT_EQ(captions(lists[1]), (std::vector<std::string>{"Menu\\MAL - Malharia\\COR - Corte=cad.1.1",
                                                          "Menu\\MAL - Malharia\\COS - Costura=cad.1.2"}));
  EXPECT_EQ(lists[2].Items.size(), 2u);
  EXPECT_EQ(lists[2].Items[1][kCaption], "Menu\\Gerente - 15.00%");
  EXPECT_EQ(lists[3].Items.size(), 6u);
  EXPECT_EQ(lists[3].Items[5][kKey], "cad.5");
  EXPECT_EQ(captions(lists[4]), (std::vector<std::string>{"Menu\\Venda=cad.1", "Menu\\Bonificacao=cad.2"}));
  EXPECT_EQ(lists[5].Items[0][kGranted], "1");
  EXPECT_EQ(captions(lists[6]), (std::vector<std::string>{"Menu\\MTZ - Matriz=cad.1", "Menu\\CTB - Curitiba=cad.2"}));
  EXPECT_EQ(captions(lists[7]), (std::vector<std::string>{"Menu\\R7 - Rua da Paz=cad.7", "Menu\\R9 - Av. Brasil=cad.9"}));
  EXPECT_EQ(lists[7].Items[0][kFlag], "1");
  EXPECT_EQ(lists[7].Items[0][kAction], "7");

  // Every item carries the session's user and group, the parent key, and
  // the numbers run on from 100 across the lists.
  int expected = 100;
  for (size_t l = 0; l + 2 < lists.size(); ++l)
    for (const auto& item : lists[l].Items) {
      EXPECT_EQ(item[kNumber], std::to_string(expected++)) << l;
      EXPECT_EQ(item[kText1] + "/" + item[kText2], "ana/USUARIOS");
      EXPECT_EQ(item[kParent], "P");
    }
  EXPECT_EQ(lists[7].Header[4], std::to_string(expected));

  // The legacy reports: the denied one (5) is missing.
  std::string reports;
  for (const auto& item : lists[8].Items) reports += item[kCaption] + "|" + item[kKey] + "|" + item[kAction] + "\n";
  EXPECT_NE(reports.find("(1) "), std::string::npos) << reports;
  EXPECT_NE(reports.find("|cad.2|_blank,relatorios.tfrmvisualizarelatorio&ID=\"2\""), std::string::npos) << reports;
  EXPECT_EQ(reports.find("(5) "), std::string::npos) << reports;
  EXPECT_EQ(lists[9].Header[2], "no provider");
}

TEST_F(AccessLists, DataEditItemsComeFromTheKeyCache) {
  const std::string cache = client_->Path() + "/DataEditCacheCache2.dat";
  DeleteFile(cache);
  // Built, then from the cache in the same run.
  std::vector<TListed> lists = Access("", {kDataEdit, kDataEdit});
  ASSERT_EQ(lists.size(), 2u);
  const std::vector<std::vector<std::string>>& built = lists[0].Items;
  ASSERT_EQ(built.size(), 8u);  // the pointer, six action items and the workflow item
  EXPECT_EQ(built[0][kPointer], "cli");
  EXPECT_EQ(built[7][kCaption], "Menu\\Workflow");
  EXPECT_EQ(built[7][kAction], "_blank,workflow.tfrmvisualizador&sourceclass=\"CADASTROS.CLIENTES.CADASTRO\","
                               "sourcekey=data.CLIENTE");
  EXPECT_EQ(built[3][kCaption], "Menu\\Consulta Cliente");
  EXPECT_EQ(lists[0].Header[3], "Registro");
  const std::vector<std::vector<std::string>>& cached = lists[1].Items;
  ASSERT_EQ(cached.size(), 7u);  // no workflow item
  for (size_t i = 1; i < cached.size(); ++i) {
    EXPECT_EQ(cached[i][kKey], built[i][kKey]);
    EXPECT_EQ(cached[i][kAction], built[i][kAction]);
    EXPECT_EQ(cached[i][kObjectName] + cached[i][kKeyField], "");
  }
  EXPECT_EQ(lists[1].Header[3], "Registro");
  struct stat st {};
  ASSERT_EQ(stat(cache.c_str(), &st), 0);  // written when the provider went, private
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A new run reads the file.
  lists = Access("", {kDataEdit});
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].Items.size(), 7u);

  // Touching the library rebuilds: the workflow item is back.
  const std::string library = client_->Path() + "/cadastros.kuv";
  ASSERT_TRUE(SetFileDosDateTime(library, DosDateTimeOf(1700000000)));
  lists = Access("", {kDataEdit});
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].Items.size(), 8u);
}

}  // namespace
}  // namespace kuv
