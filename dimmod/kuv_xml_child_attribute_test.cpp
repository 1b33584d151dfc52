#include "dimmod/kuv_xml_child_attribute.h"

#include <gtest/gtest.h>

#include "platform/os/scratch_folder_for_tests.h"

namespace kuv::MDModel {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(XmlChildAttribute, AnswersTheRootsFirstChildOfTheTagReadingNoFurtherThanIt) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"first child", head + "<d><report guid=\"{R}\"><page/></report></d>", "{R}"},
      {"after other children", head + "<d><!--x--><cube guid=\"{C}\"><report guid=\"{N}\"/></cube> <report guid=\"{R}\"/></d>",
       "{R}"},
      {"converted to cp1252", head + "<d><report guid=\"m\xEAs\"/></d>", "m\xEAs"},
      {"attribute absent", "<d><report/></d>", ""},
      // A long document's tail is not read: its fault is the full load's to report.
      {"malformed far after it", "<d><report guid=\"{R}\"/>" + Repeated("<p/>", 20000) + "<page></d>", "{R}"},
      {"only deeper", "<d><x><report guid=\"{R}\"/></x></d>", std::nullopt},
      {"the root itself", "<report guid=\"{R}\"/>", std::nullopt},
      {"empty root", "<d/>", std::nullopt},
      {"malformed before it", "<d><page><report guid=\"{R}\"/></d>", std::nullopt},
      {"cut inside it", "<d><report guid=\"{R}", std::nullopt},
      {"a DOCTYPE", "<!DOCTYPE d [<!ENTITY e \"{E}\">]><d><report guid=\"&e;\"/></d>", std::nullopt},
      {"not XML", "not a sample", std::nullopt},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    folder.Put("s.xml", c.text);
    EXPECT_EQ(ReadChildAttribute(folder / "s.xml", "report", "guid"), c.expected) << c.name;
  }
  EXPECT_EQ(ReadChildAttribute(folder / "missing.xml", "report", "guid"), std::nullopt);
}

}  // namespace
}  // namespace kuv::MDModel
