/*
 * Hands both functions to the library's expression module in one registration, as pointers,
 * without calling either here.
 */
#include "reports/barcode/report_functions.h"

#include "dimmod/expr_base_module.h"
#include "reports/barcode/barcode_format.h"
#include "reports/barcode/card_number.h"

namespace kuv {

void StartReportFunctions() {
  RegisterExprBaseModule(TReportModelFunctions{&ComposeInternalBarcode, &FormatCardNumber});
}

}  // namespace kuv
