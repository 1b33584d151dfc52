#pragma once
// What behaviour scripts reach of their method frame ("Frame"): the frame's
// own operations, which the frame offers through this class.
namespace kuv {

class TkuvParamsView;

class TScriptedFrame {
 public:
  virtual ~TScriptedFrame() = default;
  // Puts the data set into edit or append state; scripts' Refresh is this too.
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual void Clear() = 0;
  virtual void ReloadFieldInfo() = 0;
  virtual void ReloadMustHave() = 0;
  // The view of the frame's parameters; nil for a frame of result fields.
  virtual TkuvParamsView* ParamsView() = 0;
};

}  // namespace kuv
