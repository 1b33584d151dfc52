#pragma once
// The provider context kuvaccess hands the plug-in: the form's menu path,
// key prefix and launch parameters from the command line, and as context
// texts the user and group of the client's session, then a free text.
#include <string>

#include "plugins/stdplugin/security_provider.h"

namespace kuv {

struct TAccessContextTexts {
  std::string MenuPath, KeyPrefix, Parameters, User, Group, Text3;
};

class TAccessContext : public TInterfacedObject, public ISPContext {
 public:
  explicit TAccessContext(TAccessContextTexts texts) : texts_(std::move(texts)) {}
  KUV_INTERFACED(TAccessContext, ISPContext)

  void MenuPath(IString** out) override { Give(texts_.MenuPath, out); }
  void KeyPrefix(IString** out) override { Give(texts_.KeyPrefix, out); }
  void Parameters(IString** out) override { Give(texts_.Parameters, out); }
  void Reserved6(IString** out) override { Give({}, out); }
  void Reserved7(IString** out) override { Give({}, out); }
  void Reserved8(IString** out) override { Give({}, out); }
  void Reserved9(IString** out) override { Give({}, out); }
  void Reserved10(IString** out) override { Give({}, out); }
  void Reserved11(IString** out) override { Give({}, out); }
  void Reserved12(IString** out) override { Give({}, out); }
  void Reserved13(IString** out) override { Give({}, out); }
  void Reserved14(IString** out) override { Give({}, out); }
  void Reserved15(IString** out) override { Give({}, out); }
  void ContextText1(IString** out) override { Give(texts_.User, out); }
  void ContextText2(IString** out) override { Give(texts_.Group, out); }
  void ContextText3(IString** out) override { Give(texts_.Text3, out); }

 private:
  static void Give(const std::string& text, IString** out) { *out = StrToIString(text).Detach(); }
  TAccessContextTexts texts_;
};

}  // namespace kuv
