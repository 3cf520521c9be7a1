#pragma once
// A one-line text field. A click or Return starts editing: typed text goes in
// at the caret, Backspace / Delete remove a character, Left / Right / Home /
// End move the caret, Return ends the edit and Escape ends it restoring the
// text it had when the edit began.

#include <string>

#include "platform/event.h"
#include "platform/ui/widget.h"

namespace bb::platform {

enum class InputContent { Standard, Integer, Decimal, Alphanumeric };

class InputField : public Widget {
 public:
  InputField() { color = {0.12f, 0.13f, 0.18f, 1}; }
  std::string placeholder;
  int characterLimit = 0;  // characters (not bytes); 0 for no limit
  InputContent contentType = InputContent::Standard;
  TextStyle textStyle{{}, 32, HAlign::Left, VAlign::Middle};
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  // Return (or Enter) ended the edit: the form's OK, after onEndEdit.
  Event<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);  // caret to the end; onValueChanged when it changes
  bool editing() const { return editing_; }
  size_t caret() const { return caret_; }  // byte index, always on a character boundary
  void BeginEdit();
  void EndEdit(bool keep = true);

  void OnPointerUp(Vec2 position, bool inside) override;
  void OnSubmit() override;
  void OnDeselect() override { EndEdit(); }
  bool CapturesKeys() const override { return editing_; }
  void OnKeys(const Input& input) override;
  void Emit(const DrawContext& ctx) override;

 private:
  void Insert(const std::string& utf8);
  bool Accepts(char32_t c, size_t at) const;
  std::string text_;
  std::string before_;  // the text when the edit began
  size_t caret_ = 0;
  bool editing_ = false;
};

}  // namespace bb::platform
