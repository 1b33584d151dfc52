#include "platform/values/stored_value.h"

#include "platform/core/istream.h"

namespace kuv {

Variant StoredValue(const Variant& value) {
  auto stream = value.IsInterface() ? value.Query<IStream>() : nullptr;
  if (!stream) return value;
  std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
  stream->Seek(0, SeekOrigin::Begin);
  bytes.resize(static_cast<size_t>(stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
  return Variant(std::move(bytes));
}

std::string ValueText(const Variant& value) {
  return value.IsNull() || value.IsEmpty() ? std::string() : StoredValue(value).ToString();
}

}  // namespace kuv
