#pragma once
// The reports library's start when the host loads it: its units start in
// list order, and stop in reverse order when it unloads.
namespace kuv {

void StartReportsLibrary();

}  // namespace kuv
