#pragma once
// The method frame's controls for record fields: "Rowset" (a compound rowset
// button), "RowsetView" (a nested rowset frame) and "SingleRowsetView" (a
// nested frame showing one row at a time).
namespace kuv {

void RegisterRowsetFrameControls();

}  // namespace kuv
