/*
 * Turns a group's key and running state into one stored record. The constructor walks the cells
 * once and leaves a template of null bits plus a list of steps in field order; Write then copies
 * the template and lets each step append its bytes or set its field's null bit. Stores decides per
 * value whether the planned encoding holds it, and otherwise leaves the bytes in written_ for
 * Write to append. The scratch strings are reused between calls, and the recordset and the state
 * layout are held by reference, so both must outlive the object.
 */
#include "server/common/recordops/number_group_records.h"

#include <cmath>
#include <cstring>

#include "server/common/recordset/bits.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/record_writer.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
template <class TNumber>
void AppendNumber(TkuvRecordset& recordset, int32_t field, TNumber number, std::string& out) {
  const TFieldLayout& layout = recordset.FieldLayout(field);
  if (layout.Kind != TValueKind::Float) return WriteFieldValue(recordset.FieldDef(field), layout, Variant(number), false, out);
  auto value = static_cast<double>(number);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
void AppendBytes(T value, std::string& out) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Where field's null bit lies in a record: after the bits' byte count.
size_t NullByte(int32_t field) { return 1 + static_cast<size_t>(field) / 8; }
// Field 10, for example, has its bit in byte 1 + 10 / 8 = 2 under the mask 1 << 2 = 4.
char NullMask(int32_t field) { return static_cast<char>(1 << (field % 8)); }
}  // namespace

void AppendNumberBytes(TkuvRecordset& recordset, int32_t field, int32_t number, std::string& out) {
  AppendNumber(recordset, field, number, out);
}

void AppendNumberBytes(TkuvRecordset& recordset, int32_t field, double number, std::string& out) {
  AppendNumber(recordset, field, number, out);
}

TNumberGroupRecords::TNumberGroupRecords(TkuvRecordset& result, const std::vector<TCell>& cells,
                                         const TNumberGroupState& layout)
    : result_(result), layout_(layout) {
  TBits nulls;
  nulls.SetSize(static_cast<int64_t>(cells.size()));
  for (size_t f = 0; f < cells.size(); ++f) {
    const TCell& cell = cells[f];
    // A field that takes nothing gets its null bit here and no step, so Write leaves it null in
    // each record.
    nulls.SetBit(static_cast<int64_t>(f), cell.Takes == TCell::Nothing);
    if (cell.Takes == TCell::Nothing) continue;
    auto field = static_cast<int32_t>(f);
    const TFieldLayout& stored = result.FieldLayout(field);
    TStep step{cell.Takes, TEncoding::Copy, field, cell.Aggregate, cell.Kind, static_cast<uint32_t>(stored.FixedSize), {}};
    // The constant is converted to its stored form once, so that Write only has to append it.
    if (cell.Takes == TCell::Constant) AppendBufferedValue(stored, cell.Bytes, step.Constant);
    if (cell.Takes == TCell::Running) {
      // Float and Money values are both stored as the bytes of a double; an Integer encoding is
      // still checked value by value in Stores.
      bool fixed = stored.Kind == TValueKind::Float || stored.Kind == TValueKind::Money || stored.Kind == TValueKind::Integer;
      step.Encoding = !fixed ? TEncoding::Written : stored.Kind == TValueKind::Integer ? TEncoding::Integer : TEncoding::Double;
    }
    // A Written step adds nothing, as its size is known only once a value has been written.
    if (cell.Takes == TCell::Constant) record_bytes_ += step.Constant.size();
    else if (step.Encoding != TEncoding::Written) record_bytes_ += step.Bytes;
    steps_.push_back(std::move(step));
  }
  nulls.AppendTo(null_bits_);
  record_bytes_ += null_bits_.size();
}

// An average of sum 8 over count 2 is 4 and goes into an integer field directly; sum 7 over count
// 2 is 3.5, fails the whole number test and takes the writer's path. The count > 0 test keeps a
// group without values from dividing by zero.
bool TNumberGroupRecords::Stores(const TStep& step, const uint8_t* state, double& number) {
  int32_t count = layout_.Count(state, step.Aggregate);
  double value = layout_.Value(state, step.Aggregate);
  number = step.Kind == gkCount ? count : step.Kind == gkAvg && count > 0 ? value / count : value;
  // An integer field stores a whole number in its range as it is; any
  // other value is rounded or refused by the field's writer.
  bool stores = step.Encoding == TEncoding::Double ||
                (step.Encoding == TEncoding::Integer && number == std::trunc(number) && number >= INT32_MIN && number <= INT32_MAX);
  if (stores) return true;
  buffered_.clear();
  // A count keeps its int32_t type here, so the field's writer receives an integer and not a
  // double.
  if (step.Kind == gkCount) AppendNumberBytes(result_, step.Field, count, buffered_);
  else AppendNumberBytes(result_, step.Field, number, buffered_);
  written_.clear();
  AppendBufferedValue(result_.FieldLayout(step.Field), buffered_, written_);
  return false;
}

void TNumberGroupRecords::Write(TRecordWriter& writer, const uint8_t* state, uint64_t stored, bool nullKey) {
  std::string& record = record_;
  // Starting from the template also drops the null bits that the previous record set.
  record.assign(null_bits_);
  for (const TStep& step : steps_) {
    // A NULLDUP counts changes of value, so 5, 5 gives count 1 and keeps 5, while 5, 6 gives count
    // 2 and becomes null.
    bool isNull = step.Takes == TCell::KeyBytes ? nullKey
                                                : step.Takes == TCell::Running && step.Kind == gkNullDup &&
                                                      layout_.Count(state, step.Aggregate) >= 2;
    if (isNull) {
      // A null value appends no bytes: the next field's value follows directly.
      record[NullByte(step.Field)] |= NullMask(step.Field);
      continue;
    }
    switch (step.Takes) {
      case TCell::KeyBytes:
        // The key's field is a copy of the source's: a number of at most
        // a word, and the word holds the key's bytes followed by zeros.
        record.append(reinterpret_cast<const char*>(&stored), step.Bytes);
        break;
      case TCell::Constant: record.append(step.Constant); break;
      default: {
        double number;
        if (!Stores(step, state, number)) record.append(written_);
        else if (step.Encoding == TEncoding::Double) AppendBytes(number, record);
        else AppendBytes(static_cast<int32_t>(number), record);
      }
    }
  }
  writer.PostStored(record);
}

}  // namespace kuv
