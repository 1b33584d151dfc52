/*
 * Builds packs from a small development folder and compares the inflated bytes with entries laid
 * out by hand, which fixes content, order and target paths together. Further tests cover how
 * TModuleProject saves and loads, and the helpers that take names and folders from paths. Each
 * fixture test starts from the files SetUp writes and adds its own.
 */
#include "server/system/module_zip.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/system/module_pack_for_tests.h"

namespace kuv {
namespace {

// The development folder of the module lib!mod, as the generator lays it out.
class ModuleZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deliberately irregular: element names in mixed case, no description, two blanks between the
    // flags, and a resource called "item" that has no flags. All of it has to load.
    dev_.Put("lib!mod/lib!mod.mproj", R"(<?xml version="1.0"?>
<MODULE><Properties><VERSION>1.2</VERSION><author>Ana</author></Properties>
<Resources><resource source="\res\*.txt" target="kuv\files\res\" flags="recursesubdirs  createallsubdirs"/>
<item source="\docs\readme.md" target="kuv\docs"/></Resources></MODULE>)");
    dev_.Put("lib!mod/services-kuv/lib!mod.kuv", "interfaces");
    // Lies in a searched folder but does not carry the module's name, so it must stay out of the
    // pack.
    dev_.Put("lib!mod/services-kuv/other.kuv", "not this module's");
    dev_.Put("lib!mod/routes/a.lin", "route a");
    dev_.Put("lib!mod/models-db/lib!mod.dbd", "");
    dev_.Put("lib!mod/mdmeta/u.mdu", "universe");
    dev_.Put("lib!mod/scheduler/jobs.ini", "[jobs]");
    dev_.Put("lib!mod/res/top.txt", "top");
    // Two levels below the search folder, so that recursion and the kept subfolders are both
    // exercised.
    dev_.Put("lib!mod/res/one/two/deep.txt", "deep");
    dev_.Put("lib!mod/docs/readme.md", "read me");
  }
  std::string Project() const { return dev_ / "lib!mod/lib!mod.mproj"; }

  ScratchFolder dev_;
};

TEST_F(ModuleZipTest, PackHoldsTheGroupsInOrderWithTheInterfaceFileTwice) {
  // The folder holds no .dpr files, so the library groups stay empty and the missing bin folder
  // does not matter.
  TModuleZip zip(Project(), "");
  EXPECT_EQ(zip.Name(), "lib!mod");
  EXPECT_EQ(zip.Version, "1.2");
  EXPECT_EQ(zip.Author, "Ana");
  zip.Build();
  EXPECT_EQ(zip.PackFileName(), dev_ / "lib!mod/lib!mod.minst");
  const std::string project = dev_.Read("lib!mod/lib!mod.mproj");
  using test::Entry;
  // Ten entries: seven from the fixed groups, where the .kuv file counts twice, and three from the
  // resources. top.txt comes before deep.txt because a folder's own files precede those of its
  // subfolders.
  EXPECT_EQ(test::Inflate(dev_.Read("lib!mod/lib!mod.minst")),
            test::Le32(10) + Entry("kuv\\files\\apps\\lib!mod.kuv", "interfaces") + Entry("kuv\\lib!mod.kuv", "interfaces") +
                Entry("kuv\\appmap\\a.lin", "route a") + Entry("kuv\\dbdic\\lib!mod.dbd", "") +
                Entry("kuv\\mdmeta\\u.mdu", "universe") + Entry("kuv\\jobs.ini", "[jobs]") +
                Entry("kuv\\modules\\installed\\lib!mod.mproj", project) +
                Entry("kuv\\files\\res\\top.txt", "top") + Entry("kuv\\files\\res\\one\\two\\deep.txt", "deep") +
                Entry("kuv\\docs\\readme.md", "read me"));
}

TEST_F(ModuleZipTest, LibrariesComeFromTheirProjectSourcesAndTheBinFolder) {
  // The text "program" must not be packed as the library; the source only lends its name.
  dev_.Put("lib!mod/views-win32/view.dpr", "program");
  dev_.Put("lib!mod/MethodExt/ext.dpr", "program");
  dev_.Put("bin/view.dll", "view library");
  dev_.Put("bin/ext.MFE", "extension");
  TModuleZip zip(Project(), dev_ / "bin");
  zip.Build();
  const std::string content = test::Inflate(dev_.Read("lib!mod/lib!mod.minst"));
  // Searches for the whole entry, lengths and end byte included, so path and data must belong
  // together; its position is left open.
  EXPECT_NE(content.find(test::Entry("kuv\\files\\apps\\view.dll", "view library")), std::string::npos);
  EXPECT_NE(content.find(test::Entry("kuv\\files\\apps\\ext.MFE", "extension")), std::string::npos);

  // Without a bin folder the library is looked for beside its source.
  TModuleZip besideSource(Project(), "");
  try {
    besideSource.Build();
    ADD_FAILURE() << "built without the library";
  } catch (const Exception& error) {
    // ext.MFE is missing here as well, but the views-win32 group comes earlier in the table, so
    // view.dll is the one named.
    EXPECT_EQ(error.Message(), "File not found " + dev_ / "lib!mod/views-win32/view.dll");
  }
}

TEST_F(ModuleZipTest, ProjectWithoutResourcesRoundTripsWithoutTheElement) {
  // Constructing a project does not open its file, so x.mproj need not exist yet.
  TModuleProject project(dev_ / "x.mproj");
  project.Version = "2";
  project.Description = std::string("Módulo"_w);
  project.SaveToFile();
  EXPECT_EQ(dev_.Read("x.mproj").find("resources"), std::string::npos);
  TModuleProject read(dev_ / "x.mproj");
  read.LoadFromFile(dev_ / "x.mproj");
  EXPECT_EQ(read.Version, "2");
  EXPECT_EQ(read.Description, project.Description);
  EXPECT_TRUE(read.Resources.empty());

  project.Resources.push_back({"\\a\\*", "kuv\\a", "recursesubdirs"});
  project.SaveToFile();
  // The first load found no resources, so appending leaves exactly one.
  read.LoadFromFile(dev_ / "x.mproj");  // appends
  ASSERT_EQ(read.Resources.size(), 1u);
  EXPECT_EQ(read.Resources[0].Flags, "recursesubdirs");
}

TEST_F(ModuleZipTest, BrokenXmlGivesTheReason) {
  // Neither element is closed, so the parser has to fail.
  dev_.Put("bad.mproj", "<module><properties>");
  TModuleProject project(dev_ / "bad.mproj");
  try {
    project.LoadFromFile(dev_ / "bad.mproj");
    ADD_FAILURE() << "read";
  } catch (const Exception& error) {
    const std::string prefix(std::string_view("XML com formato inválido \r\n\r\nMotivo :\r\n"_w));
    // Only the fixed opening is compared, since the rest is the parser's own wording; the next
    // check just requires that there is some.
    EXPECT_EQ(error.Message().substr(0, prefix.size()), prefix);
    EXPECT_GT(error.Message().size(), prefix.size());
  }
}

TEST(ModuleNames, NameIsTheFileNameUpToTheFirstDot) {
  EXPECT_EQ(ModuleNameOf("/a/b.c/lib!mod.x.minst"), "lib!mod");
  EXPECT_EQ(ModuleNameOf("/a/noext"), "");
  EXPECT_EQ(ParentFolder("/srv/kuv/modules/x", 3), "/srv/");
  // More levels than the path has: the root stays "/".
  EXPECT_EQ(ParentFolder("/srv", 4), "/");
  // Zero levels only adds the trailing "/".
  EXPECT_EQ(ParentFolder("/srv/kuv", 0), "/srv/kuv/");
}

}  // namespace
}  // namespace kuv
