// Document models through kuvhost: the module generator run directly on the
// order example, with the sample universe beside the host.
#include <filesystem>

#include "platform/os/file_names.h"
#include "server/system/doc_models_for_tests.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

using test::TAttr;
using test::TModel;

class KuvDocModels : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallLibrary("dbdic.kuv");
    InstallMetadata(MDMETA_FOLDER);
  }
  void TearDown() override {
    if (!project_.empty()) std::filesystem::remove_all(std::filesystem::path(project_).parent_path().parent_path());
    std::filesystem::remove_all(folder_);
  }

  // Runs the generator over the module; the project file's path.
  HostRun Run(const IntfPtr<IkuvWriteData>& modules) {
    const std::string file = folder_ + "/modules.rs";
    WriteFileAtomic(file, modules->AsText());
    HostRun r = System("call kuvsystem.module.evolve.run --rowset MODULES=" + file);
    const size_t start = r.out.find('/'), end = r.out.find(".mproj");
    if (r.code == 0 && start != std::string::npos && end != std::string::npos)
      project_ = r.out.substr(start, end + 6 - start);
    return r;
  }

  std::string project_;
};

TEST_F(KuvDocModels, EvolveRunWritesTheProjectOfTheOrderExample) {
  TModel pedido{"PEDIDO", "PEDIDO DE VENDA",
                {{.Name = "ID", .Type = "+", .Size = "8"},
                 {.Name = "NOME", .Type = "A", .Size = "40", .Flags = {2}},
                 {.Name = "EMISSAO", .Type = "D", .Required = "1"},
                 {.Name = "CLIENTE", .Type = "N", .Lookup = "cliente", .LookupKey = "codigo", .LookupDisplay = "nome"},
                 {.Name = "ITENS", .Type = "R"}}};
  pedido.Perspective = "comercial";
  HostRun r = Run(test::Modules("Pedido", "Pedidos", {pedido}));
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(project_.empty()) << r.out;
  const std::string folder = ExtractFilePath(project_);
  EXPECT_EQ(ExtractFileName(project_), "quillomar!pedido.mproj");
  for (const char* file : {"routes/quillomar!pedido.lin", "models-db/quillomar!pedido.dbd",
                           "services-kuv/quillomar!pedido.kuv", "mdmeta/pedido.mdo", "mdmeta/quillomar!pedido.mdu"})
    EXPECT_GT(FileSize(folder + file), 0) << file;
  const std::string object = ReadFileBytes(folder + "mdmeta/pedido.mdo");
  EXPECT_NE(object.find("keyattribute=\"ID\""), std::string::npos) << object;
  const std::string universe = ReadFileBytes(folder + "mdmeta/quillomar!pedido.mdu");
  EXPECT_NE(universe.find("right=\"cliente$cliente.codigo\""), std::string::npos) << universe;
  EXPECT_NE(universe.find("right=\"data$data.data\""), std::string::npos) << universe;
}

TEST_F(KuvDocModels, HostileNamesAreRefusedAtGeneration) {
  for (const char* name : {"NOME;DROP", "NOME\tX", "NOME'X"}) {
    HostRun r = Run(test::Modules("Pedido", "Pedidos", {{"PEDIDO", "Pedido", {{.Name = name, .Size = "10"}}}}));
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_NE(r.err.find("para o banco de dados: "), std::string::npos) << r.err;
    EXPECT_TRUE(project_.empty());
  }
}

}  // namespace
}  // namespace kuv
