#include "server/common/entry/display_locale_settings.h"

#include <gtest/gtest.h>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TNumberSeparators Read(const std::string& text) {
  TMemIniFile ini("");
  ini.SetText(text);
  return ReadDisplayLocale(ini);
}

TEST(DisplayLocaleSettings, BrazilianUnlessSetAndOnlyNamesOfTheTable) {
  EXPECT_EQ(Read(""), (TNumberSeparators{',', '.'}));
  EXPECT_EQ(Read("[SERVER]\r\nPORT=1\r\n"), (TNumberSeparators{',', '.'}));
  EXPECT_EQ(Read("[SERVER]\r\nLOCALE=C\r\n"), (TNumberSeparators{'.', ','}));
  EXPECT_EQ(Read("[SERVER]\r\nLOCALE=pt_BR\r\n"), (TNumberSeparators{',', '.'}));
  EXPECT_EQ(Read("[CLIENT]\r\nLOCALE=C\r\n"), (TNumberSeparators{',', '.'})) << "the client's section is not the host's";
  try {
    Read("[SERVER]\r\nLOCALE=klingon\r\n");
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Valor inválido em [SERVER] LOCALE: "_w) + "klingon");
  }
}

}  // namespace
}  // namespace kuv
