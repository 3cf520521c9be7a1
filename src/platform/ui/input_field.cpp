/*
 * Keeps a UTF-8 string with a byte caret that steps over whole characters, and runs an edit
 * session on them. BeginEdit remembers the text; while the session lasts the widget captures the
 * keys, so UiInput passes its input to OnKeys, which changes text and caret. Return, Escape or a
 * loss of focus leads to EndEdit, which keeps the text or puts the remembered one back. Typed text
 * goes through Insert, which filters it one character at a time with Accepts.
 */
#include "platform/ui/input_field.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/engine.h"

namespace bb::platform {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits tell them from the first
// byte of a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t PrevBoundary(const std::string& s, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && IsContinuation(s[i])) --i;
  return i;
}

// An index at or past the end gives the size, so the caret can step right at the end without a
// check. In a text of one 1-byte and one 2-byte character, index 1 leads to 3.
size_t NextBoundary(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && IsContinuation(s[i])) ++i;
  return i;
}

size_t CountChars(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// Splits UTF-8 into characters; control characters are dropped.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t j = NextBoundary(s, i);
    if (static_cast<unsigned char>(s[i]) >= 0x20 && s[i] != 0x7F) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

// before_ is left alone, so Escape in a running edit still goes back to the text from its start.
void InputField::SetText(const std::string& t) {
  const bool changed = t != text_;
  text_ = t;
  caret_ = text_.size();
  if (changed) onValueChanged.Invoke(text_);
}

void InputField::BeginEdit() {
  if (editing_ || !IsUsable()) return;
  editing_ = true;
  before_ = text_;
  caret_ = text_.size();
}

// Does nothing outside an edit, so losing the focus after Return does not run onEndEdit a second
// time.
void InputField::EndEdit(bool keep) {
  if (!editing_) return;
  editing_ = false;
  if (!keep && text_ != before_) {
    text_ = before_;
    onValueChanged.Invoke(text_);
  }
  caret_ = std::min(caret_, text_.size());
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerUp(Vec2, bool inside) {
  if (inside) BeginEdit();
}

void InputField::OnSubmit() { BeginEdit(); }

bool InputField::Accepts(char32_t c, size_t at) const {
  switch (contentType) {
    case InputContent::Standard: return true;
    case InputContent::Alphanumeric: return c < 0x80 && std::isalnum(static_cast<int>(c));
    case InputContent::Integer: return (c >= '0' && c <= '9') || (c == '-' && at == 0 && text_.find('-') == std::string::npos);
    case InputContent::Decimal:
      return (c >= '0' && c <= '9') || (c == '-' && at == 0 && text_.find('-') == std::string::npos) ||
             (c == '.' && text_.find('.') == std::string::npos);
  }
  return true;
}

void InputField::Insert(const std::string& utf8) {
  std::string added;
  for (const std::string& ch : Characters(utf8)) {
    // The limit counts characters: with a limit of 5, 3 in the text and 2 already added, the loop
    // stops and the rest is dropped.
    if (characterLimit > 0 && CountChars(text_) + CountChars(added) >= static_cast<size_t>(characterLimit)) break;
    // Any multi-byte character is passed as 0x80, which is enough because Accepts only tells ASCII
    // characters apart.
    const char32_t first = ch.size() == 1 ? static_cast<unsigned char>(ch[0]) : 0x80;
    // A refused character is skipped and the rest still goes in: "1a2" in an Integer field adds
    // "12".
    if (!Accepts(first, caret_ + added.size())) continue;
    added += ch;
  }
  if (added.empty()) return;
  text_.insert(caret_, added);
  caret_ += added.size();
  onValueChanged.Invoke(text_);
}

void InputField::OnKeys(const Input& input) {
  // Editing keys act again while held, at the system's repeat rate.
  auto pressed = [&](const char* key) { return input.GetKeyDown(key) || input.GetKeyRepeat(key); };
  if (input.GetKeyDown("Escape")) {
    EndEdit(false);
    return;
  }
  if (input.GetKeyDown("Return") || input.GetKeyDown("KeypadEnter")) {
    EndEdit();
    onSubmit.Invoke(text_);
    return;
  }
  if (!input.textThisFrame().empty()) Insert(input.textThisFrame());
  if (pressed("Backspace") && caret_ > 0) {
    const size_t from = PrevBoundary(text_, caret_);
    text_.erase(from, caret_ - from);
    caret_ = from;
    onValueChanged.Invoke(text_);
  }
  if (pressed("Delete") && caret_ < text_.size()) {
    text_.erase(caret_, NextBoundary(text_, caret_) - caret_);
    onValueChanged.Invoke(text_);
  }
  if (pressed("LeftArrow")) caret_ = PrevBoundary(text_, caret_);
  if (pressed("RightArrow")) caret_ = NextBoundary(text_, caret_);
  if (input.GetKeyDown("Home")) caret_ = 0;
  if (input.GetKeyDown("End")) caret_ = text_.size();
}

void InputField::Emit(const DrawContext& ctx) {
  const Rect r = ScreenRect();
  EmitBackground(ctx, r);
  const float pad = r.h * 0.3f;
  const Rect inner{r.x + pad, r.y, r.w - 2 * pad, r.h};
  if (text_.empty() && !editing_) {
    EmitText(ctx, inner, placeholder, textStyle, {textColor.r, textColor.g, textColor.b, 0.45f});
    return;
  }
  // The caret blinks; it is drawn as a bar character after the text before it.
  const bool caretOn = editing_ && static_cast<int>(Time::unscaledTime() * 2.0f) % 2 == 0;
  EmitText(ctx, inner, editing_ ? text_.substr(0, caret_) + (caretOn ? "|" : " ") + text_.substr(caret_) : text_,
           textStyle, textColor);
}

}  // namespace bb::platform
