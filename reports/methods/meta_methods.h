#pragma once
// "meta.getobjects": objects of the universe "quillomar.mdu", read afresh
// for each call. NAMES (a comma list; empty: every object) names them; with
// PARENTOBJECTTYPE "dim" (ASCII case ignored) the rows are instead the
// targets of the outriggers of the object PARENTOBJECTNAME, and any other
// non-empty type gives none. Rows: NAME, CAPTION, OBJTYPE ("Dim", "Fact",
// "Unknown").
namespace kuv {

void StartMetaMethods();

}  // namespace kuv
