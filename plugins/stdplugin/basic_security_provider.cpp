/*
 * Reads the six texts of a context into plain strings by passing each getter as a member pointer
 * to one helper, which receives the interface string and converts it.
 */
#include "plugins/stdplugin/basic_security_provider.h"

namespace kuv {

namespace {

std::string ContextText(ISPContext* context, void (ISPContext::*read)(IString**)) {
  IntfPtr<IString> text;
  (context->*read)(text.Receive());
  return IStringToStr(text.get());
}

}  // namespace

TSPContextTexts ReadContextTexts(ISPContext* context) {
  if (context == nullptr) return {};
  // Fields are filled by position, so this order must match TSPContextTexts.
  return {ContextText(context, &ISPContext::MenuPath),     ContextText(context, &ISPContext::KeyPrefix),
          ContextText(context, &ISPContext::Parameters),   ContextText(context, &ISPContext::ContextText1),
          ContextText(context, &ISPContext::ContextText2), ContextText(context, &ISPContext::ContextText3)};
}

}  // namespace kuv
