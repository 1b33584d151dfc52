// Firebird message buffers. Each field of a message sits at the offset that
// the message metadata gives, with a 16-bit null flag at its null offset
// (-1 null, 0 a value). Field layouts, all in the machine's byte order:
//
// | SQL type       | bytes at the field's offset                                  |
// |----------------|--------------------------------------------------------------|
// | SQL_TEXT       | `length` bytes, padded with blanks                           |
// | SQL_VARYING    | uint16 count (at most `length`), then count bytes            |
// | SQL_SHORT      | int16, value x 10^scale                                      |
// | SQL_LONG       | int32, value x 10^scale                                      |
// | SQL_INT64      | int64, value x 10^scale                                      |
// | SQL_FLOAT      | IEEE float                                                   |
// | SQL_DOUBLE     | IEEE double (SQL_D_FLOAT alike)                              |
// | SQL_TYPE_DATE  | int32 days since 1858-11-17                                  |
// | SQL_TYPE_TIME  | uint32 ten-thousandths of a second since midnight            |
// | SQL_TIMESTAMP  | the date (int32) then the time (uint32)                      |
// | SQL_BOOLEAN    | one byte, 0 false, 1 true                                    |
// | SQL_BLOB       | the blob id (ISC_QUAD, 8 bytes)                              |
// | SQL_NULL       | nothing: the null flag says it all                           |
#include "host/datasource/firebird_message.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/datasource/firebird_client.h"
#include "platform/core/exception.h"
#include "platform/core/istream.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {

constexpr unsigned kCharSetOctets = 1;
constexpr unsigned kCharSetWin1252 = 53;
// With the two count bytes in front, a text of this size fills 32767 bytes, the most a VARCHAR
// takes.
constexpr unsigned kMaxVarcharBytes = 32765;
// A currency's raw integer is already the amount times 10^4, so 12.34 travels as 123400 with this
// scale and never passes through a double.
constexpr int kCurrencyScale = -4;
// 1899-12-30, day 0 of the platform's date-time, as a Firebird date.
constexpr int32_t kDateTimeZeroAsFbDate = 15018;
// Comes to 864000000 units, so noon, 432000000, reads back as 0.5.
constexpr double kFbTimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// How one parameter travels: the SQL type, its attributes, and the bytes it carries.
struct TParamForm : TFbParamType {
  // When set, the value members below are ignored and only the null flag is written.
  bool Null = false;
  std::string Bytes;  // texts and blob contents
  // Carries SQL_INT64 and SQL_BOOLEAN values.
  int64_t Int = 0;
  // Carries SQL_DOUBLE values, and for SQL_TIMESTAMP the platform's day number, which is split
  // into date and time only when the field is written.
  double Float = 0;
};

std::string StreamBytes(const Variant& value) {
  IntfPtr<IStream> stream = value.Query<IStream>();
  if (!stream) throw Exception(std::string("Tipo de parâmetro não suportado: interface sem fluxo de dados"_w));
  // Rewinds first, so the whole content is sent wherever the caller left the position; the stream
  // is left at its end.
  stream->Seek(0, SeekOrigin::Begin);
  std::string bytes;
  char chunk[65536];
  for (int64_t n; (n = stream->Read(chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(n));
  return bytes;
}

// Texts (and stream contents): a blob for a blob parameter, else a VARCHAR.
TParamForm TextForm(std::string bytes, const TFbParamType& described) {
  TParamForm form;
  static_cast<TFbParamType&>(form) = described;
  if (described.Type != SQL_BLOB) {
    // Must come before the length goes into a 16-bit count, which would wrap for longer texts.
    // Blob contents have no such limit here.
    if (bytes.size() > kMaxVarcharBytes)
      throw Exception("Texto de " + std::to_string(bytes.size()) + std::string(" bytes longo demais para um parâmetro"_w));
    form.Type = SQL_VARYING;
    // An empty text still declares a length of 1, while its count is written as 0. The declared
    // length follows the value, so "ab" gives 2 and "abc" gives 3, and such a change makes the
    // layout be built again.
    form.Length = std::max<unsigned>(1, static_cast<unsigned>(bytes.size()));
    // Binary parameters keep OCTETS so that their bytes pass without character set conversion;
    // other texts are declared WIN1252 whatever the column's own set.
    form.CharSet = described.CharSet == kCharSetOctets ? kCharSetOctets : kCharSetWin1252;
    form.Scale = 0;
    form.SubType = 0;
  }
  form.Bytes = std::move(bytes);
  return form;
}

TParamForm IntegerForm(int64_t value, int scale, const TFbParamType& described) {
  // A BOOLEAN parameter keeps its described type and takes 5 as 1; other targets get a 64-bit
  // integer, which the engine converts.
  if (described.Type == SQL_BOOLEAN) {
    TParamForm form;
    static_cast<TFbParamType&>(form) = described;
    form.Int = value != 0;
    return form;
  }
  TParamForm form;
  form.Type = SQL_INT64;
  form.Scale = scale;
  form.Length = sizeof(int64_t);
  form.Int = value;
  return form;
}

// Doubles, and dates as the platform's date-time.
TParamForm FloatForm(unsigned type, unsigned length, double value) {
  TParamForm form;
  form.Type = type;
  form.Length = length;
  form.Float = value;
  return form;
}

// Chooses the SQL type from the value and looks at the described type only for blobs, booleans and
// binary texts. The order of the tests matters: nulls first, since they have no content to
// convert, then texts and blob targets, then the value's own type.
TParamForm FormOf(const Variant& value, const TFbParamType& described) {
  TParamForm form;
  static_cast<TFbParamType&>(form) = described;
  // A null keeps the described type, so its field is laid out like the parameter and needs only
  // its flag.
  if (value.IsEmpty() || value.IsNull()) {
    form.Null = true;
    return form;
  }
  // Anything bound to a blob parameter becomes blob contents: an interface gives its stream's
  // bytes, and an integer 42 gives its text form.
  if (value.IsText() || described.Type == SQL_BLOB)
    return TextForm(value.IsInterface() ? StreamBytes(value) : value.ToString(), described);
  switch (value.VarType()) {
    // Comparing with 0 makes true travel as 1, whatever nonzero integer the variant holds for it.
    case varBoolean: return IntegerForm(value.RawInt() != 0, 0, described);
    case varCurrency: return IntegerForm(value.RawInt(), kCurrencyScale, described);
    case varSingle:
    case varDouble: return FloatForm(SQL_DOUBLE, sizeof(double), value.RawDouble());
    case varDate: return FloatForm(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), value.RawDouble());
    case varUnknown:
    case varDispatch: return TextForm(StreamBytes(value), described);
    default:
      // Integers of the remaining widths widen to 64 bits here; what is left, such as an array, is
      // refused.
      if (value.IsOrdinal()) return IntegerForm(value.ToInt64(), 0, described);
      throw Exception(std::string("Tipo de parâmetro não suportado: "_w) + VarTypeAsText(value.VarType()));
  }
}

// Serves parameters and result columns alike. The throwing status raises when a getter fails, so
// the results need no checks.
TFbParamType DescribedForm(Firebird::IMessageMetadata* meta, Firebird::ThrowStatusWrapper* st, unsigned i) {
  TFbParamType form;
  form.Type = meta->getType(st, i);
  form.SubType = meta->getSubType(st, i);
  form.Scale = meta->getScale(st, i);
  form.Length = meta->getLength(st, i);
  form.CharSet = meta->getCharSet(st, i);
  return form;
}

ISC_TIMESTAMP FbTimestamp(TDateTime value) {
  int year, month, day, hour, min, sec, msec;
  DecodeDate(value, year, month, day);
  // Year 0 from DecodeDate is taken as a date out of range and raises before anything is encoded.
  if (year == 0) throw Exception(std::string("Data fora do intervalo aceito pelo banco de dados"_w));
  DecodeTime(value, hour, min, sec, msec);
  Firebird::IUtil* util = TFirebirdClient::Instance().Util();
  // encodeTime counts fractions in ten-thousandths of a second, hence the factor 10: 250 ms
  // becomes 2500.
  return ISC_TIMESTAMP{util->encodeDate(static_cast<unsigned>(year), static_cast<unsigned>(month),
                                        static_cast<unsigned>(day)),
                       util->encodeTime(static_cast<unsigned>(hour), static_cast<unsigned>(min),
                                        static_cast<unsigned>(sec), static_cast<unsigned>(msec) * 10)};
}

// Has a case for each type that FormOf gives to a value that is not null; nulls keep other
// described types but are skipped by the caller. A new type in FormOf needs a case here, or its
// field would stay zero. Fields are copied with memcpy, so no offset has to suit the type's
// alignment.
void WriteField(const TParamForm& form, unsigned char* at, IFbBlobIo& blobs) {
  switch (form.Type) {
    case SQL_VARYING: {
      // The cast loses nothing, as TextForm has refused texts over 32765 bytes.
      auto count = static_cast<uint16_t>(form.Bytes.size());
      std::memcpy(at, &count, sizeof count);
      std::memcpy(at + sizeof count, form.Bytes.data(), form.Bytes.size());
      break;
    }
    case SQL_BLOB: {
      // The blob is written while the message is still being built, before the statement executes,
      // because the field holds only the resulting id.
      ISC_QUAD id = blobs.WriteBlob(form.Bytes);
      std::memcpy(at, &id, sizeof id);
      break;
    }
    case SQL_INT64: std::memcpy(at, &form.Int, sizeof form.Int); break;
    case SQL_DOUBLE: std::memcpy(at, &form.Float, sizeof form.Float); break;
    case SQL_BOOLEAN: *at = form.Int != 0 ? 1 : 0; break;
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts = FbTimestamp(form.Float);
      std::memcpy(at, &ts, sizeof ts);
      break;
    }
  }
}

// Copies the bytes out instead of casting the pointer, so the address need not be aligned for T; T
// must be trivially copyable.
template <class T>
T Load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A negative scale gives a double: 1234 with scale -2 is 1234 / 100 = 12.34. Without one, `wide`
// keeps 64 bits even for small values, and the narrow case relies on the raw value coming from a
// 16- or 32-bit field.
Variant ScaledInteger(int64_t raw, int scale, bool wide) {
  if (scale < 0) return Variant(static_cast<double>(raw) / std::pow(10.0, -scale));
  if (wide) return Variant(raw);
  return Variant(static_cast<int32_t>(raw));
}

// 1899-12-31 is Firebird day 15019 and gives 1.0; days before 1899-12-30 give negative numbers.
TDateTime DateOf(ISC_DATE date) { return static_cast<double>(date - kDateTimeZeroAsFbDate); }
TDateTime TimeOf(ISC_TIME time) { return static_cast<double>(time) / kFbTimeUnitsPerDay; }

std::string TextWithoutPadding(const unsigned char* at, unsigned length, unsigned charSet) {
  std::string text(reinterpret_cast<const char*>(at), length);
  // On a text of blanks alone, find_last_not_of gives npos, npos + 1 wraps to 0 and everything is
  // erased, leaving "". Binary columns keep their bytes, where a trailing 0x20 may be data.
  if (charSet != kCharSetOctets) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

// The layout owns one reference to its metadata; messages only borrow the pointer.
TFbInputLayout::~TFbInputLayout() {
  if (metadata_ != nullptr) metadata_->release();
}

void TFbInputLayout::Lay(Firebird::IMessageMetadata* described, std::vector<TFbParamType> types) {
  FbCall([&](auto* st) {
    // The builder starts from the statement's own metadata, and every field is then overridden
    // with the type its value travels in.
    Firebird::IMetadataBuilder* builder = described->getBuilder(st);
    Firebird::IMessageMetadata* made = nullptr;
    try {
      for (unsigned i = 0; i < types.size(); ++i) {
        const TFbParamType& t = types[i];
        builder->setType(st, i, t.Type | 1);  // the low bit makes the field nullable
        builder->setSubType(st, i, t.SubType);
        builder->setLength(st, i, t.Length);
        builder->setScale(st, i, t.Scale);
        builder->setCharSet(st, i, t.CharSet);
      }
      // Offsets exist only once the metadata is made, since a longer text moves the fields after
      // it. A failure up to this point releases the builder and leaves the previous layout in
      // place.
      made = builder->getMetadata(st);
    } catch (...) {
      builder->release();
      throw;
    }
    builder->release();
    // From here on, the metadata pointer held by a message made with the old layout may no longer
    // be used.
    if (metadata_ != nullptr) metadata_->release();
    metadata_ = made;
    sent_ = std::move(types);
    offsets_.clear();
    null_offsets_.clear();
    for (unsigned i = 0; i < sent_.size(); ++i) {
      offsets_.push_back(made->getOffset(st, i));
      null_offsets_.push_back(made->getNullOffset(st, i));
    }
    length_ = made->getMessageLength(st);
  });
}

TFbInputMessage::TFbInputMessage(Firebird::IMessageMetadata* described, TFbInputLayout& layout,
                                 const std::vector<Variant>& values, IFbBlobIo& blobs) {
  // The parameters are read from the metadata once per layout. A flag records this because an
  // empty list is also the right answer for a statement without parameters.
  if (!layout.described_) {
    FbCall([&](auto* st) {
      for (unsigned i = 0, n = described->getCount(st); i < n; ++i)
        layout.parameters_.push_back(DescribedForm(described, st, i));
    });
    layout.described_ = true;
  }
  const size_t count = layout.parameters_.size();
  // Checked before the forms are made, which index the parameters by the position of the value.
  if (values.size() != count)
    throw Exception("O comando espera " + std::to_string(count) + std::string(" parâmetros e recebeu "_w) +
                    std::to_string(values.size()));
  std::vector<TParamForm> forms;
  forms.reserve(count);
  for (size_t i = 0; i < count; ++i) forms.push_back(FormOf(values[i], layout.parameters_[i]));
  // The comparison sees only types, not values: ("ab", 5) then ("cd", 6) reuses the layout, while
  // ("abc", 5) needs a new one as its length is 3. The null test is needed for statements without
  // parameters, whose two empty lists compare equal before any metadata exists.
  if (layout.metadata_ == nullptr || !std::equal(forms.begin(), forms.end(), layout.sent_.begin(), layout.sent_.end(),
                                                 [](const TFbParamType& a, const TFbParamType& b) { return a == b; }))
    layout.Lay(described, std::vector<TFbParamType>(forms.begin(), forms.end()));
  metadata_ = layout.metadata_;
  // Zeroing leaves null fields and the gaps between fields with defined bytes.
  buffer_.assign(layout.length_, 0);
  for (size_t i = 0; i < count; ++i) {
    int16_t flag = forms[i].Null ? -1 : 0;
    std::memcpy(buffer_.data() + layout.null_offsets_[i], &flag, sizeof flag);
    if (!forms[i].Null) WriteField(forms[i], buffer_.data() + layout.offsets_[i], blobs);
  }
}

std::vector<TFbColumn> FbColumnsOf(Firebird::IMessageMetadata* metadata) {
  std::vector<TFbColumn> columns;
  FbCall([&](auto* st) {
    // Columns keep the order of the metadata, so a column's index here is its index in the row.
    for (unsigned i = 0, n = metadata->getCount(st); i < n; ++i)
      columns.push_back({DescribedForm(metadata, st, i), metadata->getOffset(st, i), metadata->getNullOffset(st, i)});
  });
  return columns;
}

Variant ReadFbColumn(const TFbColumn& column, const unsigned char* buffer, IFbBlobIo& blobs) {
  // Tested before the field is looked at, because the bytes of a null value mean nothing.
  if (Load<int16_t>(buffer + column.NullOffset) != 0) return Variant::Null();
  const unsigned char* at = buffer + column.Offset;
  const unsigned length = column.Length;
  const int scale = column.Scale;
  switch (column.Type) {
    case SQL_TEXT: return Variant(TextWithoutPadding(at, length, column.CharSet));
    case SQL_VARYING: {
      auto count = Load<uint16_t>(at);
      // The count comes from the buffer, so it is checked against the declared length before the
      // copy, which could otherwise run past the field.
      if (count > length) throw Exception(std::string("Texto com tamanho inválido no resultado"_w));
      return Variant(std::string(reinterpret_cast<const char*>(at + sizeof count), count));
    }
    case SQL_SHORT: return ScaledInteger(Load<int16_t>(at), scale, false);
    case SQL_LONG: return ScaledInteger(Load<int32_t>(at), scale, false);
    // A BIGINT stays a 64-bit integer, but a scaled one, such as NUMERIC(18,4), becomes a double.
    case SQL_INT64: return ScaledInteger(Load<int64_t>(at), scale, true);
    case SQL_FLOAT: return Variant(static_cast<double>(Load<float>(at)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Variant(Load<double>(at));
    case SQL_BOOLEAN: return Variant(*at != 0);
    case SQL_TYPE_DATE: return Variant::FromDate(DateOf(Load<ISC_DATE>(at)));
    case SQL_TYPE_TIME: return Variant::FromDate(TimeOf(Load<ISC_TIME>(at)));
    case SQL_TIMESTAMP: {
      auto ts = Load<ISC_TIMESTAMP>(at);
      // A plain sum would be wrong before day 0: 1899-12-29 06:00 has date -1 and time 0.25, and
      // the platform writes it as -1.25, not -0.75.
      return Variant::FromDate(ComposeDateTime(DateOf(ts.timestamp_date), TimeOf(ts.timestamp_time)));
    }
    case SQL_BLOB: return Variant(blobs.ReadBlob(Load<ISC_QUAD>(at)));
    // Types without a case above read as Null instead of raising.
    default: return Variant::Null();
  }
}

}  // namespace kuv
