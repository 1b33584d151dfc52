#pragma once
// Tests only: a provider context with texts of the test's choosing, business
// calls answered from a table, and an access list's records.
#include <map>
#include <string>
#include <vector>

#include "plugins/stdplugin/basic_security_provider.h"

namespace kuv::sp_test {

class TFakeContext : public TInterfacedObject, public ISPContext {
 public:
  KUV_INTERFACED(TFakeContext, ISPContext)
  TSPContextTexts Texts{"Cadastros", "cad", "", "um", "dois", "tres"};

  void MenuPath(IString** out) override { Give(Texts.MenuPath, out); }
  void KeyPrefix(IString** out) override { Give(Texts.KeyPrefix, out); }
  void Parameters(IString** out) override { Give(Texts.Parameters, out); }
  void Reserved6(IString** out) override { Unused(out); }
  void Reserved7(IString** out) override { Unused(out); }
  void Reserved8(IString** out) override { Unused(out); }
  void Reserved9(IString** out) override { Unused(out); }
  void Reserved10(IString** out) override { Unused(out); }
  void Reserved11(IString** out) override { Unused(out); }
  void Reserved12(IString** out) override { Unused(out); }
  void Reserved13(IString** out) override { Unused(out); }
  void Reserved14(IString** out) override { Unused(out); }
  void Reserved15(IString** out) override { Unused(out); }
  void ContextText1(IString** out) override { Give(Texts.Text1, out); }
  void ContextText2(IString** out) override { Give(Texts.Text2, out); }
  void ContextText3(IString** out) override { Give(Texts.Text3, out); }

 private:
  static void Give(const std::string& text, IString** out) { *out = StrToIString(text).Detach(); }
  // The plug-in never asks these.
  static void Unused(IString** out) { Give("unused", out); }
};

// A row of (field, value) pairs.
inline TSPRow Row(std::initializer_list<std::pair<const char*, Variant>> fields) {
  TSPRow row;
  for (const auto& [name, value] : fields) row.Add(name, value);
  return row;
}

// Answers each method with its rows (none for others) and keeps the calls
// as "method(value,value...)".
struct TFakeCalls {
  std::map<std::string, TSPRows> Answers;
  std::vector<std::string> Calls;

  TBusinessCall Routine() {
    return [this](const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values) {
      std::string call = method + "(";
      for (size_t i = 0; i < values.size(); ++i)
        call += (i ? "," : "") + (i < names.size() ? names[i] + "=" : "") + values[i].ToString();
      Calls.push_back(call + ")");
      auto it = Answers.find(method);
      return it == Answers.end() ? TSPRows{} : it->second;
    };
  }
};

inline std::vector<TAccessRec> Records(IAccessList& list) {
  std::vector<TAccessRec> records;
  for (int32_t i = 0; i < list.Count(); ++i) records.push_back(AccessRecAt(list, i));
  return records;
}

}  // namespace kuv::sp_test
