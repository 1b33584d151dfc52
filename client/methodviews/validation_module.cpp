/*
 * Splits a "library.function" head, loads the library's module and has it judge one field's value.
 * Acceptance returns quietly, while every other outcome leaves by an exception.
 */
#include "client/methodviews/validation_module.h"

#include <cstring>

#include "platform/data/database_error.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/object_runtime.h"

namespace kuv {

namespace {
// Without dots or slashes the name cannot carry a path into the file name built from it.
bool IsValidationLibraryName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}
}  // namespace

TValidationFieldInfo MakeValidationFieldInfo(const std::string& name, int32_t size, char typeLetter) {
  TValidationFieldInfo info{};
  // Copies at most 63 bytes; the zeroed structure supplies the terminator.
  std::memcpy(info.Name, name.data(), std::min(name.size(), sizeof info.Name - 1));
  info.Size = size;
  info.TypeLetter = typeLetter;
  return info;
}

void CallValidationModule(const std::string& head, const TValidationFieldInfo& field, const std::string& arguments) {
  const size_t dot = head.find('.');
  const std::string library = head.substr(0, dot);
  // Splits at the first dot: "a.b.c" gives library "a" and function "b.c". Without a dot the whole
  // head is the library and the function name is empty.
  const std::string function = dot == std::string::npos ? std::string() : head.substr(dot + 1);
  IntfPtr<IValidationModule> module;
  // Only "vlib<name>.so" of the program folder is ever loaded.
  if (IsValidationLibraryName(library))
    module = CreateCOMObjectAs<IValidationModule>("vlib" + library + ".so", CLSID_ValidationModule);
  if (!module) throw Exception(std::string("Não foi possível localizar função de validação"_w));
  IString* refusal = nullptr;
  const bool valid = module->Validate(function.c_str(), &field, &refusal, arguments.c_str());
  // Takes over the reference the module handed out, so the text is released on every path,
  // acceptance included.
  IntfPtr<IString> text = IntfPtr<IString>::Attach(refusal);
  if (valid) return;
  std::string message = IStringToStr(text.get());
  // Abort raises, so an empty message never reaches the throw below.
  if (message.empty()) Abort();
  throw EValidationError(message);
}

}  // namespace kuv
