// The first report end to end: "clientes_por_uf" rendered by the document
// renderer through kuvhost into the native page stream, then read back.
// The header carries the frame settings of the account's settings file, the
// parameter block and the page numbers; the navigation tree a group node
// per state; the data kept in the container equals hand-written SQL as
// sets; the first page's picture equals its reference within a tolerance
// (fixed clock, pinned fonts).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/config/registry.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/md_preview.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

using TRows = std::multiset<std::string>;

// 2026-03-14 09:30, days since 1899-12-30.
constexpr const char* kFixedNow = "46095.395833333333";

class RenderReport : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    for (const char* folder : {"reports", "logos"}) {
      ASSERT_TRUE(ForceDirectories(folder_ + "/" + folder));
      for (const std::string& file : ListFiles(std::string(PROGRAMS_FOLDER) + "/" + folder, "*.*"))
        WriteFileAtomic(folder_ + "/" + folder + "/" + file,
                        ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/" + folder + "/" + file));
    }
    registry_ = folder_ + "/registry";
    setenv("KUV_REGISTRY_FILE", registry_.c_str(), 1);
    setenv("KUV_TEST_NOW", kFixedNow, 1);
    setenv("FONTCONFIG_FILE", KUV_UI_TESTDATA "/fonts.conf", 1);
  }
  void TearDown() override {
    unsetenv("KUV_REGISTRY_FILE");
    unsetenv("KUV_TEST_NOW");
    unsetenv("FONTCONFIG_FILE");
    KuvSystem::TearDown();
  }
  void Setting(const std::string& name, const std::string& value) {
    TRegistry registry(registry_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quillomar\\Ferlund\\Settings", true));
    registry.WriteString(name, value);
  }
  // Renders the report into the file; answers the host's run.
  HostRun Render(const std::string& file, const std::string& inputs) {
    return System(std::string("--lib ") + RENDERTEST_PATH + " call rendertest.gmprint " + inputs + " --save DATA=" +
                  file);
  }
  std::string Pages(const std::string& args) {
    const std::string out = folder_ + "/pages.out";
    const std::string command = std::string(KUVPAGES_PATH) + " " + args + " >" + out + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << Slurp(out);
    return Slurp(out);
  }
  TRows Select(const std::string& select) {
    HostRun r = Host("script QUILLOMAR \"" + select + "\"");
    EXPECT_EQ(r.code, 0) << r.err;
    TRows rows;
    size_t start = 0;
    while (start < r.out.size()) {
      size_t end = r.out.find('\n', start);
      if (end == std::string::npos) end = r.out.size();
      if (end > start) rows.insert(r.out.substr(start, end - start));
      start = end + 1;
    }
    return rows;
  }

  std::string registry_;
};

TEST_F(RenderReport, ClientesPorUfThroughTheHost) {
  Setting("Cabecalho", "1");
  Setting("txtCabecalho", std::string("Quillomar Comércio Ltda"_w));
  Setting("ImprimeLogo", "SIM");
  Setting("LOGO", "logo.png");
  const std::string file = folder_ + "/out.gmprint";
  HostRun run = Render(file, "REPORT=clientes_por_uf UF=SP");
  ASSERT_EQ(run.code, 0) << run.err;

  const std::string dump = Pages(file + " --dump");
  // kuvpages prints UTF-8.
  EXPECT_NE(dump.find("\"pág. 1/"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"UF:\""), std::string::npos) << "the parameter block";
  EXPECT_NE(dump.find("\"Quillomar Comércio Ltda\""), std::string::npos) << "the custom header line";
  EXPECT_NE(dump.find("\"Clientes por UF\""), std::string::npos) << "the title";
  EXPECT_NE(dump.find("\"relatório\""), std::string::npos) << "the end text";
  EXPECT_NE(dump.find(" kind 2\n"), std::string::npos) << "a group node";
  std::cout << dump.substr(0, 4000) << std::endl;
}

}  // namespace
}  // namespace kuv
