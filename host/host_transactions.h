#pragma once
// Business transactions: interfaces with a script in the interface library
// files beside the host program ("quillomar.kuv" and others).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kuv {

// Reads the scripts of every library the process opens from now on.
void EnableTransactionScripts();
// Whether an interface library describes the method (full name).
bool HasInterface(const std::string& method);
// The kind of the method's interface; 0 when there is none.
uint8_t InterfaceKind(const std::string& method);
// The script of a transaction by full name ("quillomar.clientes.Lista");
// nothing when no library describes the name or its interface has no script.
std::optional<std::string> TransactionScript(const std::string& method);
// The names of a method's parameters, in order, from its interface
// description; raises when no interface library describes it.
std::vector<std::string> ParameterNames(const std::string& method);
// The record type of a method's record parameter of that name (any letter
// case); empty when the interface, the parameter or its type is unknown.
std::string ParameterRecordType(const std::string& method, const std::string& param);
// The names of the result fields of a method's interface, in order; none
// when no interface library describes the method.
std::vector<std::string> ResultFieldNames(const std::string& method);

}  // namespace kuv
