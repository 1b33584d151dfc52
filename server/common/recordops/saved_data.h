#pragma once
// The content that grouping in place replaces: the recordset's data, index
// and schema are kept aside and come back with RestoreSavedData (which Reset
// calls). The recordset takes the replacement whole, its tags too (a grouping
// that copies the details carries the source's tags into it); restoring
// leaves the tags the recordset has then.
namespace kuv {

class TkuvRecordset;

// Keeps the recordset's data, index and schema aside and gives it the data,
// index, schema and tags of replacement, which is left empty. Anything kept
// before is freed.
void ReplaceKeepingSavedData(TkuvRecordset& recordset, TkuvRecordset& replacement);
// Puts the kept data, index and schema back (freeing the current ones) and
// keeps the recordset's tags; nothing when none is kept.
void RestoreSavedData(TkuvRecordset& recordset);
bool HasSavedData(TkuvRecordset& recordset);

}  // namespace kuv
