/*
 * Checks how metadata names become file names and masks: a name is cut to its last path component
 * before anything else is made of it, and a name with nothing usable left raises an exception. The
 * listing test runs against real entries in a scratch folder.
 */
#include "server/system/metadata_names.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TEST(MetadataNames, NamesKeepOnlyTheirFileNamePart) {
  struct Case {
    const char* name;
    const char* file;
    const char* extensions;
  } cases[] = {
      {"sales.mdu", "sales.mdu", "sales!*.mdu"},
      {"kpis", "kpis", "kpis!*"},
      {"../kuvserver.ini", "kuvserver.ini", "kuvserver!*.ini"},
      {"..\\..\\x.mdo", "x.mdo", "x!*.mdo"},
      {"/etc/passwd", "passwd", "passwd!*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MetadataFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtensionPattern(c.name), c.extensions) << c.name;
  }
}

TEST(MetadataNames, EmptyDotAndDotDotAreRefused) {
  // "dir/" leaves an empty part and "a/.." leaves "..", so the refusal falls on what remains after
  // the cut, yet the message quotes the name as given.
  for (const char* name : {"", ".", "..", "dir/", "a/.."}) {
    try {
      MetadataFileName(name);
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Nome de arquivo inválido: "_w) + name);
    }
  }
}

TEST(MetadataNames, ListingHoldsFoldersAndHiddenEntriesInNameOrder) {
  ScratchFolder folder;
  for (const char* name : {"b.mdu", "A.mdu", ".h.mdu", "c.mdo"}) WriteFileAtomic(folder / name, "x");
  ForceDirectories(folder / "d.mdu");
  EXPECT_EQ(ListMetadataEntries(folder.Path(), "*.mdu"),
            (std::vector<std::string>{".h.mdu", "A.mdu", "b.mdu", "d.mdu"}));
  // A folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(ListMetadataEntries(folder / "none", "*.mdu").empty());
}

}  // namespace
}  // namespace kuv
