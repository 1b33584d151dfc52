#include <gtest/gtest.h>

#include "platform/text/cp1252.h"
#include "plugins/stdplugin/form_pattern.h"
#include "plugins/stdplugin/name_crc.h"
#include "plugins/stdplugin/proper_case.h"
#include "plugins/stdplugin/text_replace.h"

namespace kuv {
namespace {

TEST(PluginText, MatchFormPattern) {
  struct {
    const char* pattern;
    const char* key;
    bool matches;
  } cases[] = {
      {"x.*", "X.Anything", true},
      {"x.*", "y.anything", false},
      {"*.*", "a.b", true},
      {"*.*", "#dataform", true},  // no "." in the key: unit part empty
      {"*.tdataedit", "standard.TDATAEDIT", true},
      {"#dataform", "#DATAFORM", true},
      {"*", "#dataform", true},
      {"#dataform", "x.#dataform", false},
      {"standard.tdataedit", "#dataform", false},
      {"a.b", "a.b.c", false},  // the class part is "b.c"
      {"a.b.c", "A.B.C", true},
      {"x.y", "x.*", false},  // only the pattern holds "*"
  };
  for (const auto& c : cases) EXPECT_EQ(MatchFormPattern(c.pattern, c.key), c.matches) << c.pattern << " " << c.key;
}

TEST(PluginText, NameCrc) {
  EXPECT_EQ(NameCrc("abc"), 1551695031);
  EXPECT_EQ(NameCrc("ABC"), 1551695031);  // a..z fold before the sum
  EXPECT_EQ(NameCrc(""), -1);
  EXPECT_EQ(NameCrcText(""), "-1");
  EXPECT_NE(NameCrc("ção"_w), NameCrc("ÇÃO"_w));  // other bytes stay as they are
}

TEST(PluginText, ProperCase) {
  struct {
    std::string_view in, out;
  } cases[] = {
      {"rua da paz", "Rua da Paz"}, {"av. brasil", "Av. Brasil"}, {"a", "A"},     {"ab", "Ab"}, {"", ""},
      {"RUA DA PAZ", "Rua da Paz"}, {"ç"_w, "Ç"_w},                {"ÉD"_w, "éd"_w},  // two: only a..z capitalised
      {"casa de pedra", "Casa de Pedra"}, {"ponte do rio grande", "Ponte do Rio Grande"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProperCase(c.in), c.out) << c.in;
}

TEST(PluginText, ReplaceAll) {
  EXPECT_EQ(ReplaceAll("Altera Altera", "Altera", "Consulta"), "Consulta Consulta");
  EXPECT_EQ(ReplaceAll("STANDARD.TDataEdit&x", "standard.tdataedit", "#dataform", true), "#dataform&x");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");  // what was put in is not scanned again
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

}  // namespace
}  // namespace kuv
