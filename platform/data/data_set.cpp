/*
 * Keeps a window of record buffers over a cursor, and moves, edits and refreshes it. The first
 * record_count_ buffers hold rows in order, active_record_ picks the current one, and a spare
 * buffer behind them takes each fetched record before MoveBuffer rotates it into place.
 * current_record_ notes the buffer the cursor stands on, so that a fetch starts from the right
 * row. Moves and new edits first pass through CheckBrowseMode, which posts or cancels an edit
 * under way. DataEvent tells the data sources of the outcome, or holds it back while controls are
 * disabled.
 */
#include "platform/data/data_set.h"

#include <algorithm>
#include <cstring>

#include "platform/data/application_exceptions.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
constexpr int32_t kMaxBufferCount = 1024;

bool IsEditState(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert || state == TDataSetState::dsSetKey;
}
}  // namespace

std::vector<std::string> SplitFieldNames(std::string_view names) {
  std::vector<std::string> out;
  size_t start = 0;
  // For "A; B" start goes 0, 2, 5, and 5 is past the size of 4, which ends the loop. Blank pieces,
  // as in "A;;B", are dropped.
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string_view::npos) end = names.size();
    std::string_view name = names.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) out.emplace_back(name);
    start = end + 1;
  }
  return out;
}

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  // The dataset does not own its sources; each loses its pointer here, which would otherwise
  // dangle.
  for (TDataSource* source : data_sources_) source->data_set_ = nullptr;
}

// ---- opening and closing ------------------------------------------------------------

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    Fire(BeforeOpen, *this);
    try {
      OpenCursor();
    } catch (...) {
      CloseCursor();
      // Set directly rather than through SetState: OpenCursor entered dsOpening without an event,
      // so the links have no change to hear of.
      state_ = TDataSetState::dsInactive;
      throw;
    }
    SetState(TDataSetState::dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    Fire(BeforeClose, *this);
    // The links go inactive before the buffers and the cursor they look at are released.
    SetState(TDataSetState::dsInactive);
    CloseCursor();
    Fire(AfterClose, *this);
  }
}

void TDataSet::OpenCursor() {
  state_ = TDataSetState::dsOpening;
  // Read before InternalOpen runs, so it tells whether the field list was empty when the open
  // began.
  default_fields_ = fields_.empty();
  InternalOpen();
  // Allocates the buffers and, through SetBufferCount, fetches the first rows, so it has to follow
  // InternalOpen. bof_ is set after it because ActivateBuffers clears the flag on the first row.
  UpdateBufferCount();
  bof_ = true;
}

void TDataSet::CloseCursor() {
  FreeBuffers();
  buffer_count_ = 0;
  record_count_ = 0;
  active_record_ = 0;
  current_record_ = -1;
  bof_ = eof_ = true;
  modified_ = false;
  InternalClose();
}

void TDataSet::DoAfterOpen() { Fire(AfterOpen, *this); }

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  // A new state starts out unmodified; setting the present state again returns above and keeps the
  // mark.
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

// ---- fields -------------------------------------------------------------------------

void TDataSet::CreateFields() {
  for (const TFieldDef& def : field_defs_.Items()) {
    TFieldKind kind = def.InternalCalcField ? TFieldKind::fkInternalCalc : TFieldKind::fkData;
    auto field = std::make_unique<TField>(*this, def.Name, def.DataType, def.Size, kind);
    field->SetFieldNo(def.FieldNo);
    field->ReadOnly = def.ReadOnly;
    field->Required = def.Required;
    fields_.push_back(std::move(field));
  }
}

void TDataSet::DestroyFields() { fields_.clear(); }

void TDataSet::BindFields() {
  calc_fields_size_ = 0;
  for (auto& field : fields_) {
    if (field->Calculated()) {
      // A calculated field takes a flag byte and then its data: two fields of 4 and 8 bytes get
      // offsets 0 and 5, and the area needs 14 bytes.
      field->SetOffset(calc_fields_size_);
      calc_fields_size_ += 1 + field->DataSize();
    } else if (const TFieldDef* def = field_defs_.Find(field->FieldName())) {
      field->SetFieldNo(def->FieldNo);
    }
  }
}

TField& TDataSet::AddField(std::unique_ptr<TField> field) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
  return *fields_.emplace_back(std::move(field));
}

void TDataSet::RemoveField(TField& field) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
  std::erase_if(fields_, [&](const std::unique_ptr<TField>& f) { return f.get() == &field; });
}

int32_t TDataSet::FieldIndex(const TField& field) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].get() == &field) return static_cast<int32_t>(i);
  return -1;
}

void TDataSet::SetFieldIndex(TField& field, int32_t index) {
  int32_t from = FieldIndex(field);
  if (from < 0) return;
  index = std::clamp(index, 0, FieldCount() - 1);
  if (index == from) return;
  // The index counts places after the removal: moving field 0 of A, B, C to 2 gives B, C, A.
  auto moved = std::move(fields_[static_cast<size_t>(from)]);
  fields_.erase(fields_.begin() + from);
  fields_.insert(fields_.begin() + index, std::move(moved));
  if (Active()) DataEvent(deLayoutChange, 0);
}

TField* TDataSet::FindField(std::string_view name) const {
  for (const auto& field : fields_)
    if (AnsiSameText(field->FieldName(), name)) return field.get();
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (!field) DatabaseError("Field '" + std::string(name) + "' not found");
  return *field;
}

Variant TDataSet::FieldValues(std::string_view names) {
  std::vector<std::string> list = SplitFieldNames(names);
  // One name gives a plain value, several give an array in the order of the names. An unknown name
  // raises through FieldByName.
  if (list.size() == 1) return FieldByName(list[0]).AsVariant();
  Variant values = Variant::CreateArray(0, static_cast<int32_t>(list.size()) - 1);
  for (size_t i = 0; i < list.size(); ++i) values.SetElement(static_cast<int32_t>(i), FieldByName(list[i]).AsVariant());
  return values;
}

bool TDataSet::HasCalcFields() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->Calculated(); });
}

bool TDataSet::InternalCalcFieldsPresent() const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const auto& f) { return f->FieldKind() == TFieldKind::fkInternalCalc; });
}

bool TDataSet::ReadCalcField(const uint8_t* area, const TField& field, void* dest) {
  const uint8_t* slot = area + field.Offset();
  // The first byte of the slot is 0 for null. With a null dest the call only tells whether there
  // is a value.
  if (slot[0] == 0) return false;
  if (dest) std::memcpy(dest, slot + 1, static_cast<size_t>(field.DataSize()));
  return true;
}

void TDataSet::WriteCalcField(uint8_t* area, const TField& field, const void* source) {
  uint8_t* slot = area + field.Offset();
  slot[0] = source ? 1 : 0;
  if (source) std::memcpy(slot + 1, source, static_cast<size_t>(field.DataSize()));
}

void TDataSet::CalculateFields(TRecBuf buffer) {
  bool internal = InternalCalcFieldsPresent();
  if (!internal && !HasCalcFields()) return;
  // The buffer and the state are borrowed for the run and put back even when OnCalcFields raises,
  // so a calculation started inside another returns to the outer one's buffer.
  TRecBuf saved = calc_buffer_;
  TDataSetState savedState = state_;
  calc_buffer_ = buffer;
  try {
    if (internal) {
      state_ = TDataSetState::dsInternalCalc;
      PrepareInternalCalc(buffer);
      for (auto& field : fields_)
        if (field->FieldKind() == TFieldKind::fkInternalCalc) SetFieldData(*field, nullptr);
    }
    state_ = TDataSetState::dsCalcFields;
    // Cleared first, so that a field the handler leaves alone does not keep a value from the
    // record that used this buffer before.
    for (auto& field : fields_)
      if (field->Calculated()) SetFieldData(*field, nullptr);
    Fire(OnCalcFields, *this);
  } catch (...) {
    state_ = savedState;
    calc_buffer_ = saved;
    throw;
  }
  state_ = savedState;
  calc_buffer_ = saved;
}

void TDataSet::DataChanged(TField& field) {
  // A value written in one of these states is not an edit: it neither marks the record modified
  // nor raises an event, though the field's own Change still runs.
  if (state_ != TDataSetState::dsCalcFields && state_ != TDataSetState::dsInternalCalc &&
      state_ != TDataSetState::dsFilter && state_ != TDataSetState::dsNewValue) {
    modified_ = true;
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(&field));
  }
  field.Change();
}

// ---- buffers ----------------------------------------------------------------------------

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  // The link with the most rows decides. Without links one row remains, so the dataset can still
  // be moved through.
  int32_t count = 1;
  for (TDataLink* link : AllLinks()) count = std::max(count, link->BufferCount());
  SetBufferCount(count);
}

// Resizes the window and keeps the active row in it. There is always one buffer more than the
// count, the spare a fetch writes to: a count of 5 has 6 buffers.
void TDataSet::SetBufferCount(int32_t value) {
  value = std::min(value, kMaxBufferCount);
  if (value == buffer_count_) return;
  while (static_cast<int32_t>(buffers_.size()) < value + 1) buffers_.push_back(AllocRecordBuffer());
  if (!calc_buffer_) calc_buffer_ = AllocRecordBuffer();
  if (value < record_count_) {
    // Keeps the active row: drops rows before it first.
    int32_t drop = std::max(0, active_record_ - value + 1);
    // With 10 rows, row 7 active and a new count of 5, drop is 3: rows 0 to 2 go to the back, the
    // active row becomes 4 and 5 rows remain.
    for (int32_t i = 0; i < drop; ++i) MoveBuffer(0, static_cast<int32_t>(buffers_.size()) - 1);
    active_record_ -= drop;
    record_count_ = std::min(record_count_ - drop, value);
    // The rows have shifted, so the index noted for the cursor no longer names the same buffer.
    CursorPosChanged();
  }
  // Surplus buffers are taken from the back, where the dropped rows were moved.
  while (static_cast<int32_t>(buffers_.size()) > value + 1) {
    FreeRecordBuffer(buffers_.back());
    buffers_.pop_back();
  }
  buffer_count_ = value;
  // Also beside a record being inserted: a grid that grows while it shows
  // an appended row fills up with the rows before it.
  GetNextRecords();
  if (record_count_ < buffer_count_) GetPriorRecords();
  for (TDataLink* link : AllLinks()) link->UpdateRange();
}

void TDataSet::FreeBuffers() {
  for (TRecBuf& buffer : buffers_) FreeRecordBuffer(buffer);
  buffers_.clear();
  if (calc_buffer_) FreeRecordBuffer(calc_buffer_);
  calc_buffer_ = nullptr;
}

// Rotates the pointers only, the ones between shifting by one place. The records stay where they
// are in memory, so a TRecBuf taken earlier still refers to the same buffer.
void TDataSet::MoveBuffer(int32_t from, int32_t to) {
  if (from == to) return;
  TRecBuf moved = buffers_[static_cast<size_t>(from)];
  buffers_.erase(buffers_.begin() + from);
  buffers_.insert(buffers_.begin() + to, moved);
}

void TDataSet::ActivateBuffers() {
  record_count_ = 1;
  active_record_ = 0;
  current_record_ = 0;
  bof_ = eof_ = false;
}

void TDataSet::ClearBuffers() {
  record_count_ = 0;
  active_record_ = 0;
  current_record_ = -1;
  bof_ = eof_ = true;
}

void TDataSet::SetCurrentRecord(int32_t index) {
  if (current_record_ == index) return;
  TRecBuf buffer = buffers_[static_cast<size_t>(index)];
  // An inserted row has no record of its own. It stands on the bookmark Insert copied from its
  // neighbour, or, when flagged bfBOF or bfEOF, at an end of the data.
  switch (GetBookmarkFlag(buffer)) {
    case TBookmarkFlag::bfCurrent:
    case TBookmarkFlag::bfInserted: InternalSetToRecord(buffer); break;
    case TBookmarkFlag::bfBOF: InternalFirst(); break;
    case TBookmarkFlag::bfEOF: InternalLast(); break;
  }
  current_record_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (record_count_ > 0) SetCurrentRecord(active_record_);
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = TGetMode::gmNext;
  if (record_count_ > 0) {
    SetCurrentRecord(record_count_ - 1);
    if (state_ == TDataSetState::dsInsert && current_record_ == active_record_ &&
        GetBookmarkFlag(ActiveBuffer()) == TBookmarkFlag::bfCurrent)
      mode = TGetMode::gmCurrent;
  }
  // The record is read into the spare buffer behind the rows, so a failed fetch leaves the rows in
  // the window as they were.
  if (GetRecord(buffers_[static_cast<size_t>(record_count_)], mode, true) != TGetResult::grOK) {
    CursorPosChanged();
    return false;
  }
  // The first row starts the window, and a window with room grows. A full one rotates: with 5
  // rows, buffer 0 moves to place 5 and becomes the spare, which leaves the new row at 4.
  if (record_count_ == 0)
    ActivateBuffers();
  else if (record_count_ < buffer_count_)
    ++record_count_;
  else
    MoveBuffer(0, record_count_);
  current_record_ = record_count_ - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (record_count_ > 0) SetCurrentRecord(0);
  if (GetRecord(buffers_[static_cast<size_t>(record_count_)], TGetMode::gmPrior, true) != TGetResult::grOK) {
    CursorPosChanged();
    return false;
  }
  if (record_count_ == 0) {
    ActivateBuffers();
  } else {
    // The spare becomes the first row and the others move down. With room, active_record_ follows
    // its row to the new place; in a full window the last row falls out as the new spare and
    // active_record_ names the row before.
    MoveBuffer(record_count_, 0);
    if (record_count_ < buffer_count_) {
      ++record_count_;
      ++active_record_;
    }
  }
  current_record_ = 0;
  return true;
}

int32_t TDataSet::GetNextRecords() {
  int32_t n = 0;
  while (record_count_ < buffer_count_ && GetNextRecord()) ++n;
  return n;
}

int32_t TDataSet::GetPriorRecords() {
  int32_t n = 0;
  while (record_count_ < buffer_count_ && GetPriorRecord()) ++n;
  return n;
}

// Reads the window anew around the record at the cursor. The links then hear deDataSetChange, also
// when no record was found and the window is empty.
void TDataSet::Resync(uint8_t mode) {
  TRecBuf spare = buffers_[static_cast<size_t>(record_count_)];
  // With rmExact the record itself must still be there, or an error is raised. Otherwise the next
  // record or else the one before takes its place, as after a delete of the last row.
  if (mode & rmExact) {
    CursorPosChanged();
    if (GetRecord(spare, TGetMode::gmCurrent, true) != TGetResult::grOK) DatabaseError("Record not found");
  } else if (GetRecord(spare, TGetMode::gmCurrent, false) != TGetResult::grOK &&
             GetRecord(spare, TGetMode::gmNext, false) != TGetResult::grOK &&
             GetRecord(spare, TGetMode::gmPrior, false) != TGetResult::grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of rows wanted before the record: its former place in the window, or with rmCenter
  // half of it, which is 4 for 10 buffers.
  int32_t count = (mode & rmCenter) ? (buffer_count_ - 1) / 2 : active_record_;
  MoveBuffer(record_count_, 0);
  ActivateBuffers();
  while (count > 0 && GetPriorRecord()) --count;
  // Rows after the record fill the window; if the data ends too soon, the next call fills what is
  // left with more rows from before.
  GetNextRecords();
  GetPriorRecords();
  DataEvent(deDataSetChange, 0);
}

// ---- navigation ---------------------------------------------------------------------------

void TDataSet::DoBeforeScroll() { Fire(BeforeScroll, *this); }
void TDataSet::DoAfterScroll() { Fire(AfterScroll, *this); }

void TDataSet::FinishScroll() {
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::First() { MoveToEdge(false); }

void TDataSet::Last() { MoveToEdge(true); }

void TDataSet::MoveToEdge(bool last) {
  CheckBrowseMode();
  DoBeforeScroll();
  // Emptied first, because with rows in the window a fetch would put the cursor back on one of
  // them instead of starting at the edge.
  ClearBuffers();
  // Runs on failure too, so that the links hear of a window that is empty or only partly filled.
  // The edge flag waits until here because ActivateBuffers clears both flags.
  auto finish = [&] {
    (last ? eof_ : bof_) = true;
    FinishScroll();
  };
  try {
    if (last) {
      InternalLast();
      GetPriorRecord();
      GetPriorRecords();
    } else {
      InternalFirst();
      GetNextRecord();
      GetNextRecords();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Answers how many rows it really moved: MoveBy(5) with 3 rows left answers 3 and sets eof_.
int32_t TDataSet::MoveBy(int32_t distance) {
  CheckBrowseMode();
  int32_t moved = 0;
  DoBeforeScroll();
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    int32_t oldRecordCount = record_count_;
    int32_t scrolled = 0;
    auto finish = [&] {
      // A changed row count means the window itself changed. Otherwise the links are told how far
      // its contents scrolled, as a negative number when moving forward.
      if (record_count_ != oldRecordCount)
        DataEvent(deDataSetChange, 0);
      else
        DataEvent(deDataSetScroll, scrolled);
      DoAfterScroll();
    };
    try {
      for (; distance > 0; --distance, ++moved) {
        if (active_record_ < record_count_ - 1) {
          ++active_record_;
          continue;
        }
        // Worked out before the fetch, which may change record_count_: only a full window scrolls,
        // one with room grows instead.
        int32_t shift = record_count_ < buffer_count_ ? 0 : 1;
        if (!GetNextRecord()) {
          eof_ = true;
          break;
        }
        scrolled -= shift;
        // A window that grew has a new last row to step onto. In a full one the rows shifted, and
        // active_record_ already names the new row.
        if (active_record_ < record_count_ - 1) ++active_record_;
      }
      for (; distance < 0; ++distance, --moved) {
        if (active_record_ > 0) {
          --active_record_;
          continue;
        }
        int32_t shift = record_count_ < buffer_count_ ? 0 : 1;
        if (!GetPriorRecord()) {
          bof_ = true;
          break;
        }
        scrolled += shift;
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }
  return moved;
}

TBookmark TDataSet::GetBookmark() {
  // An empty window or a row not yet posted has no bookmark to give; GotoBookmark ignores the
  // empty one returned here.
  if (record_count_ == 0 || state_ == TDataSetState::dsInsert || BookmarkSize == 0) return {};
  return GetBookmarkData(ActiveBuffer());
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark);
  // A bookmark whose record is gone raises here rather than landing on a neighbour, and
  // AfterScroll does not fire.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

int32_t TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// ---- editing --------------------------------------------------------------------------------

void TDataSet::CheckEditMode() const {
  if (!IsEditState(state_)) DatabaseError("Dataset not in edit or insert mode");
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
    // The links write their pending values first, since that may set modified_, and only then is
    // it decided whether to post. A new row nobody touched is cancelled.
    UpdateRecord();
    if (modified_)
      Post();
    else
      Cancel();
  } else if (state_ == TDataSetState::dsSetKey) {
    Post();
  }
}

void TDataSet::UpdateRecord() {
  CheckEditMode();
  DataEvent(deUpdateRecord, 0);
}

// Repeats the step until it succeeds or the handler gives up: daFail raises the error again,
// daAbort ends through Abort, and another action tries once more. The action starts as daFail, so
// a handler that sets nothing lets the error through.
void TDataSet::RunWithErrorEvent(const TDataSetErrorEvent& handler, const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return;
    } catch (EDatabaseError& error) {
      if (!handler) throw;
      TDataAction action = TDataAction::daFail;
      handler(*this, error, action);
      if (action == TDataAction::daFail) throw;
      if (action == TDataAction::daAbort) Abort();
    }
  }
}

void TDataSet::Edit() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  // Without a row to edit an insert starts instead, so the dataset ends up in dsInsert.
  if (record_count_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
  Fire(BeforeEdit, *this);
  RunWithErrorEvent(OnEditError, [this] { InternalEdit(); });
  // Reached only once InternalEdit has succeeded; a failed edit leaves the dataset browsing.
  SetState(TDataSetState::dsEdit);
  DataEvent(deRecordChange, 0);
  Fire(AfterEdit, *this);
}

void TDataSet::InitRecord(TRecBuf buffer) {
  InternalInitRecord(buffer);
  SetBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
  Fire(BeforeInsert, *this);
}

void TDataSet::EndInsertAppend() {
  SetState(TDataSetState::dsInsert);
  try {
    initialising_record_ = true;
    DoOnNewRecord();
  } catch (...) {
    initialising_record_ = false;
    // A failure in OnNewRecord withdraws the new row: the cursor is placed while its buffer is
    // still active, then the window is read again in dsBrowse.
    UpdateCursorPos();
    SetState(TDataSetState::dsBrowse);
    Resync(0);
    throw;
  }
  initialising_record_ = false;
  // Values filled in by OnNewRecord do not count as changes, so CheckBrowseMode cancels a row that
  // got nothing more.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  int32_t oldCount = record_count_;
  // The new row goes in before the active one: buffers from it move down.
  MoveBuffer(record_count_, active_record_);
  TRecBuf buffer = ActiveBuffer();
  InitRecord(buffer);
  if (oldCount == 0) {
    SetBookmarkFlag(buffer, TBookmarkFlag::bfBOF);
  } else {
    // The new row borrows the bookmark of the row it pushed down, so that SetCurrentRecord has a
    // place to go for it. MoveBuffer has already run, hence the + 1.
    SetBookmarkData(buffer, GetBookmarkData(buffers_[static_cast<size_t>(active_record_) + 1]));
  }
  // In a full window the count stays and the last row, pushed behind it, becomes the spare.
  if (record_count_ < buffer_count_) ++record_count_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecBuf buffer = buffers_[0];
  InitRecord(buffer);
  // The flag makes SetCurrentRecord go to the end of the data, so GetPriorRecords below fills the
  // window with the last rows, above the new one.
  SetBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
  record_count_ = 1;
  // ClearBuffers set both edge flags, and only eof_ suits a row at the end.
  bof_ = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::DoOnNewRecord() { Fire(OnNewRecord, *this); }
void TDataSet::DoBeforePost() { Fire(BeforePost, *this); }
void TDataSet::DoAfterCancel() { Fire(AfterCancel, *this); }
void TDataSet::DoAfterInsert() { Fire(AfterInsert, *this); }
void TDataSet::DoAfterDelete() { Fire(AfterDelete, *this); }

void TDataSet::Post() {
  // Also the guard of this method: it raises unless the dataset is in an edit state.
  UpdateRecord();
  if (state_ == TDataSetState::dsSetKey) {
    SetState(TDataSetState::dsBrowse);
    return;
  }
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  RunWithErrorEvent(OnPostError, [this] { InternalPost(); });
  // A post that fails never gets here, so the dataset stays in its edit state and the values can
  // be corrected and posted again.
  SetState(TDataSetState::dsBrowse);
  Resync(0);
  Fire(AfterPost, *this);
}

void TDataSet::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  Fire(BeforeCancel, *this);
  // Done while the edited row is still in its buffer, whose bookmark or flag tells where the
  // cursor belongs.
  UpdateCursorPos();
  InternalCancel();
  SetState(TDataSetState::dsBrowse);
  Resync(0);
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  // A row not yet posted is dropped by a cancel, without any of the delete events.
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (record_count_ == 0) DatabaseError("Cannot perform this operation on an empty dataset");
  DataEvent(deCheckBrowseMode, 0);
  Fire(BeforeDelete, *this);
  DoBeforeScroll();
  RunWithErrorEvent(OnDeleteError, [this] {
    // Part of the step, so that a retry after an error puts the cursor on the active row again.
    UpdateCursorPos();
    InternalDelete();
  });
  SetState(TDataSetState::dsBrowse);
  Resync(0);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::InternalHandleException(std::exception_ptr error) { ApplicationHandleException(error); }

// ---- searching and filters ----------------------------------------------------------------------

bool TDataSet::Locate(const std::string&, const Variant&, uint8_t) {
  DatabaseError("Capability not supported");
}

Variant TDataSet::Lookup(const std::string&, const Variant&, const std::string&) {
  DatabaseError("Capability not supported");
}

void TDataSet::SetFilter(const std::string& text) { SetFilterText(text); }

void TDataSet::SetFiltered(bool value) {
  if (value == filtered_) return;
  SetFilterEnabled(value);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField&, TBlobStreamMode) {
  DatabaseError("Capability not supported");
}

// ---- data events ------------------------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* source) {
  data_sources_.push_back(source);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  std::erase(data_sources_, source);
  UpdateBufferCount();
}

std::vector<TDataLink*> TDataSet::AllLinks() const {
  std::vector<TDataLink*> links;
  for (TDataSource* source : data_sources_) links.insert(links.end(), source->links_.begin(), source->links_.end());
  return links;
}

void TDataSet::DisableControls() {
  // Calls nest, and only the outermost one notes the state to compare with later.
  if (disable_count_++ == 0) {
    disabled_state_ = state_;
    enable_event_ = deDataSetChange;
  }
}

void TDataSet::EnableControls() {
  // A call without a matching DisableControls does nothing, and inner calls only count down. The
  // last one makes up for what was held back with a state event, if the state differs, and one
  // refresh of an open dataset.
  if (disable_count_ == 0 || --disable_count_ != 0) return;
  if (state_ != disabled_state_) DataEvent(deUpdateState, 0);
  if (state_ != TDataSetState::dsInactive && enable_event_ >= 0) DataEvent(enable_event_, 0);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deFieldChange) {
    TField* field = reinterpret_cast<TField*>(info);
    // Calculated fields may depend on the changed one, so they are computed again, even while
    // controls are disabled, and the event widens to the whole record, with 0 for no single field.
    if (field && field->FieldKind() == TFieldKind::fkData && HasCalcFields() && state_ != TDataSetState::dsSetKey) {
      CalculateFields(ActiveBuffer());
      event = deRecordChange;
      info = 0;
    }
  }
  if (disable_count_ != 0) {
    // Closed or laid out anew while the controls wait: their fields went, so
    // enabling them again tells them of the new layout.
    if ((event == deUpdateState && state_ == TDataSetState::dsInactive) || event == deLayoutChange)
      enable_event_ = deLayoutChange;
    return;
  }
  // A copy: a link may leave its source while it hears the event.
  std::vector<TDataSource*> sources = data_sources_;
  for (TDataSource* source : sources) source->DataEvent(event, info);
}

}  // namespace kuv
