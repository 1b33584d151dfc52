#pragma once
// The message buffers of Firebird statements: the input message built from
// the values bound to a statement's parameters, and the values read from a
// fetched row. The byte layout is in firebird_message.cpp.
#include <firebird/Interface.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

// Reads and writes blob contents for the messages of one transaction.
class IFbBlobIo {
 public:
  virtual std::string ReadBlob(const ISC_QUAD& id) = 0;
  virtual ISC_QUAD WriteBlob(std::string_view bytes) = 0;

 protected:
  ~IFbBlobIo() = default;
};

// How a parameter travels, or how a statement describes it.
struct TFbParamType {
  unsigned Type = 0;
  int SubType = 0;
  int Scale = 0;
  unsigned Length = 0;
  unsigned CharSet = 0;
  bool operator==(const TFbParamType&) const = default;
};

// The layout of a statement's input messages, kept between its runs: a run
// whose values travel in the same types as the last one's takes the same
// layout instead of building it again.
class TFbInputLayout {
 public:
  TFbInputLayout() = default;
  ~TFbInputLayout();
  TFbInputLayout(const TFbInputLayout&) = delete;
  TFbInputLayout& operator=(const TFbInputLayout&) = delete;

 private:
  friend class TFbInputMessage;
  // Made for values of these types, the old layout released.
  void Lay(Firebird::IMessageMetadata* described, std::vector<TFbParamType> types);
  bool described_ = false;
  std::vector<TFbParamType> parameters_;  // as the statement describes them
  std::vector<TFbParamType> sent_;        // the types metadata_ lays out
  Firebird::IMessageMetadata* metadata_ = nullptr;
  std::vector<unsigned> offsets_, null_offsets_;
  unsigned length_ = 0;
};

// The input message for values bound in order to a statement's parameters.
// Each parameter is sent in the type of its value (texts as VARCHAR WIN1252,
// integers as BIGINT, floats as DOUBLE PRECISION, currencies as NUMERIC(18,4),
// dates as TIMESTAMP, booleans as BOOLEAN for a BOOLEAN parameter and as 1 or
// 0 otherwise), and the engine converts it to the parameter's own type; a
// value for a blob parameter is written to a new blob. Texts are never pasted
// into the statement, so quotes and SQL text in a value are stored verbatim.
class TFbInputMessage {
 public:
  // Raises when the number of values differs from the number of parameters,
  // or a value has no database form (arrays, interfaces other than streams).
  // The layout is the statement's (described), kept for its later runs; the
  // message lives no longer than the layout's next message.
  TFbInputMessage(Firebird::IMessageMetadata* described, TFbInputLayout& layout, const std::vector<Variant>& values,
                  IFbBlobIo& blobs);
  TFbInputMessage(const TFbInputMessage&) = delete;
  TFbInputMessage& operator=(const TFbInputMessage&) = delete;

  Firebird::IMessageMetadata* Metadata() const { return metadata_; }
  unsigned char* Buffer() { return buffer_.data(); }

 private:
  Firebird::IMessageMetadata* metadata_ = nullptr;
  std::vector<unsigned char> buffer_;
};

// Where and how a column of fetched rows lies in their buffer, read from the
// metadata once for all the rows.
struct TFbColumn : TFbParamType {
  unsigned Offset = 0;
  unsigned NullOffset = 0;
};
std::vector<TFbColumn> FbColumnsOf(Firebird::IMessageMetadata* metadata);

// The value of a column of a row fetched into `buffer`: Null for a null
// value; texts as WIN1252 bytes (CHAR without its padding blanks); blobs as
// their bytes; dates and times as the platform's date-time.
Variant ReadFbColumn(const TFbColumn& column, const unsigned char* buffer, IFbBlobIo& blobs);

}  // namespace kuv
