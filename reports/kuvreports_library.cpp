// The reports library (libkuvreports.so): started when the host loads it.
#include "reports/reports_start.h"

namespace kuv {
namespace {
[[maybe_unused]] const bool kStarted = (StartReportsLibrary(), true);
}  // namespace
}  // namespace kuv
