#pragma once
// A definition's type letter, size and decimals from a data-set field-type
// code (the low 7 bits are read): 1 text 'A' of the given size; 2, 3
// integers 'N' 8.0; 5 Boolean 'B' 1; 6, 7, 8 numbers 'N' 15.7; 9, 11 dates
// 'D' 10; 10 time 'T' 8; 15, 17 blobs 'I'; 16 memo 'A' 0; 29 nested 'R'.
// Other codes change nothing; code 0 raises "Tipo do atributo não
// definido:" followed by the definition's caption.
#include <cstdint>

namespace kuv {

class TKUVSymbolDef;

void SetDefType(TKUVSymbolDef& def, int32_t fieldType, int32_t size);

}  // namespace kuv
