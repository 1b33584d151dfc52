/*
 * Maps rowset navigation onto the recordset's First, Last, Next, Prior and GoTo. Positions and
 * bookmarks share one number, the recordset's Current(), so PutBookmark ends in the same GoTo as a
 * plain absolute position. GetAbsolutePosition and MoveNext look at AtBOF before they turn to the
 * cursor.
 */
#include "reports/rendering/cube/kuv_recordset_x.h"

#include "platform/core/exception.h"
#include "platform/values/number_format.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// Automation's true is -1, all bits set, and not 1; AutomationBool keeps C++ bools from leaking
// out as 1.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
constexpr int32_t kActingOptions = adMovePrevious | adBookmark | adApproxPosition;

int16_t AutomationBool(bool value) { return value ? kTrue : kFalse; }

// A bookmark is the record number as decimal text.
int32_t BookmarkNumber(const Variant& bookmark) { return StrToInt(bookmark.ToString()); }

}  // namespace

TkuvRecordsetX::TkuvRecordsetX(TkuvRecordset* recordset)
    : Recordset(recordset), Fields(NewCOMObject<TkuvFieldsX>(recordset)) {}

HRESULT TkuvRecordsetX::GetAbsolutePosition(int32_t& position) {
  position = 0;
  return AutomationCall([&] {
    // Before-first is tested ahead of Eof(), so right after MoveFirst the answer is adPosBOF
    // although the cursor already stands where First() put it.
    position = AtBOF ? adPosBOF : Recordset->Eof() ? adPosEOF : Recordset->Current();
  });
}

HRESULT TkuvRecordsetX::PutAbsolutePosition(int32_t position) {
  return AutomationCall([&] {
    if (position == adPosEOF) {
      Recordset->Last();
    } else if (position == adPosBOF) {
      // Leaves the same state as MoveFirst: cursor moved by First(), flag set.
      Recordset->First();
      AtBOF = true;
    } else {
      Recordset->GoTo(position);
    }
  });
}

HRESULT TkuvRecordsetX::GetBOF(int16_t& bof) {
  bof = AutomationBool(AtBOF);
  return kSucceeded;
}

HRESULT TkuvRecordsetX::GetBookmark(Variant& bookmark) {
  bookmark = Variant();
  return AutomationCall([&] { bookmark = Variant(std::to_string(Recordset->Current())); });
}

HRESULT TkuvRecordsetX::PutBookmark(const Variant& bookmark) {
  return AutomationCall([&] { Recordset->GoTo(BookmarkNumber(bookmark)); });
}

HRESULT TkuvRecordsetX::GetEOF(int16_t& eof) {
  eof = kFalse;
  return AutomationCall([&] { eof = AutomationBool(Recordset->Eof()); });
}

HRESULT TkuvRecordsetX::GetFields(IntfPtr<ADOFields>& fields) {
  fields = IntfPtr<ADOFields>(Fields.get());
  return kSucceeded;
}

HRESULT TkuvRecordsetX::GetRecordCount(int32_t& count) {
  count = Recordset->RecordCount();
  return kSucceeded;
}

HRESULT TkuvRecordsetX::MoveNext() {
  return AutomationCall([&] {
    if (AtBOF)
      AtBOF = false;
    else
      Recordset->Next();
  });
}

HRESULT TkuvRecordsetX::MovePrevious() {
  return AutomationCall([&] { Recordset->Prior(); });
}

HRESULT TkuvRecordsetX::MoveFirst() {
  return AutomationCall([&] {
    Recordset->First();
    AtBOF = true;
  });
}

HRESULT TkuvRecordsetX::MoveLast() {
  return AutomationCall([&] {
    Recordset->Last();
    // Without this, a MoveNext after MoveFirst and MoveLast would only clear the flag and not
    // advance.
    AtBOF = false;
  });
}

HRESULT TkuvRecordsetX::CompareBookmarks(const Variant& bookmark1, const Variant& bookmark2, int32_t& compare) {
  compare = 0;
  return AutomationCall([&] {
    // Compared as numbers, since as text "10" would sort before "9".
    const int32_t a = BookmarkNumber(bookmark1);
    const int32_t b = BookmarkNumber(bookmark2);
    compare = a < b ? adCompareLessThan : a > b ? adCompareGreaterThan : adCompareEqual;
  });
}

HRESULT TkuvRecordsetX::Supports(int32_t cursorOptions, int16_t& supported) {
  // One bit outside kActingOptions makes the whole answer false; 0 asks for nothing and gives
  // true.
  supported = AutomationBool((cursorOptions & ~kActingOptions) == 0);
  return kSucceeded;
}

}  // namespace kuv::Reports
