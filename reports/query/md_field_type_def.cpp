/*
 * Picks a definition's type letter and size in one switch, with SetLetter writing both together.
 * Decimals are set only in the numeric cases, so a definition given another type keeps the
 * decimals it had.
 */
#include "reports/query/md_field_type_def.h"

#include <string>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {
void SetLetter(TKUVSymbolDef& def, char letter, int32_t size) {
  def.SetDataType(letter);
  def.SetSize(static_cast<uint16_t>(size));
}
}  // namespace

void SetDefType(TKUVSymbolDef& def, int32_t fieldType, int32_t size) {
  // The mask drops the higher bits: 129 (0x81) is handled as 1, and 128 as 0, which raises.
  switch (fieldType & 0x7F) {
    case 0:
      throw Exception(std::string("Tipo do atributo não definido:"_w) + def.GetCaption());
    case 1:
      return SetLetter(def, 'A', size);
    case 2:
    case 3:
      SetLetter(def, 'N', 8);
      return def.SetDecimals(0);
    case 5:
      return SetLetter(def, 'B', 1);
    case 6:
    case 7:
    case 8:
      SetLetter(def, 'N', 15);
      return def.SetDecimals(7);
    case 9:
    case 11:
      return SetLetter(def, 'D', 10);
    case 10:
      return SetLetter(def, 'T', 8);
    case 15:
    case 17:
      return SetLetter(def, 'I', 0);
    case 16:
      return SetLetter(def, 'A', 0);
    case 29:
      return SetLetter(def, 'R', 0);
    default:
      return;
  }
}

}  // namespace kuv
