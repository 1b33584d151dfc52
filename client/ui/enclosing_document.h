#pragma once
// The document a control sits in: the first control up its parent chain
// that answers IDocument.
#include "client/ui/document_interfaces.h"
#include "platform/controls/win_control.h"

namespace kuv {

inline IntfPtr<IDocument> EnclosingDocument(const TControl& control) {
  for (TWinControl* parent = control.Parent(); parent; parent = parent->Parent()) {
    void* found = nullptr;
    if (parent->GetInterface(IDocument::IID, &found) && found)
      return IntfPtr<IDocument>::Attach(static_cast<IDocument*>(found));
  }
  return {};
}

}  // namespace kuv
