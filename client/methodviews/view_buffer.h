#pragma once
// The record buffer of a method view, one per visible row:
//
//   part             width                             meaning
//   data area        sum of the result fields'         each field's stored bytes at its
//                    storage sizes                      definition's offset
//   calculated area  the dataset's calculated size     calculated (not internal) fields
//   row index        int32                             the row in the result recordset;
//                                                       the bookmark (4 bytes)
//   reserved         1 byte                            zero
//   bookmark flag    1 byte                            the dataset's flag of the buffer
//   null flags       1 byte per result field           1 = null
//   blob slots       8 bytes per result field, only    bytes written through a blob
//                    when a blob or object field is     stream and not posted yet
//                    present
//
// A new buffer is zero with every null flag set, row index -1 and
// bookmark flag 1 (BOF).
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/data/data_set.h"

namespace kuv {

struct TViewBufferLayout {
  int32_t DataSize = 0;
  int32_t CalcSize = 0;
  int32_t FieldCount = 0;
  int32_t BlobSlots = 0;  // FieldCount or 0

  int32_t CalcOffset() const { return DataSize; }
  int32_t RowIndexOffset() const { return DataSize + CalcSize; }
  int32_t FlagOffset() const { return RowIndexOffset() + 5; }
  int32_t NullOffset() const { return RowIndexOffset() + 6; }
  int32_t SlotOffset() const { return NullOffset() + FieldCount; }
  int32_t RecordSize() const { return SlotOffset() + BlobSlots * 8; }

  int32_t RowIndex(const uint8_t* buffer) const {
    int32_t row;
    std::memcpy(&row, buffer + RowIndexOffset(), 4);
    return row;
  }
  void SetRowIndex(uint8_t* buffer, int32_t row) const { std::memcpy(buffer + RowIndexOffset(), &row, 4); }
  uint8_t* NullFlag(uint8_t* buffer, int32_t field) const { return buffer + NullOffset() + field; }
  // A blob slot holds a pointer to the pending bytes (owned by the buffer);
  // slots need not be aligned, so they are copied in and out.
  std::string* Slot(const uint8_t* buffer, int32_t field) const {
    std::string* bytes;
    std::memcpy(&bytes, buffer + SlotOffset() + field * 8, sizeof bytes);
    return bytes;
  }
  // Frees the slot's bytes and stores the new ones (nullptr: empty).
  void ReplaceSlot(uint8_t* buffer, int32_t field, std::string* bytes) const {
    delete Slot(buffer, field);
    std::memcpy(buffer + SlotOffset() + field * 8, &bytes, sizeof bytes);
  }
  bool HasSlots() const { return BlobSlots > 0; }
  void ClearSlots(uint8_t* buffer) const {
    for (int32_t i = 0; i < BlobSlots; ++i) ReplaceSlot(buffer, i, nullptr);
  }
  // Zero, every null flag set, row -1, flag BOF (slots must be empty).
  void Init(uint8_t* buffer) const {
    std::memset(buffer, 0, static_cast<size_t>(RecordSize()));
    std::memset(buffer + NullOffset(), 1, static_cast<size_t>(FieldCount));
    SetRowIndex(buffer, -1);
    buffer[FlagOffset()] = static_cast<uint8_t>(TBookmarkFlag::bfBOF);
  }
};

}  // namespace kuv
