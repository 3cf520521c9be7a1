/*
 * Writes and reads XML records: it converts floats, ints and bools to and from text, builds
 * indented documents with Writer and opens them through Document and Element. Parse checks size,
 * encoding and structure before pugixml sees the text, then settles on the one root; from there
 * FirstChild, Next and Text walk the tree. An Element is a bare node pointer plus its Document, so
 * it is usable only while that Document lives. Refusals while parsing return false with an
 * XmlError, while a bad value found later throws ReadFault.
 */
#include "platform/xml_record.h"

#include "platform/stored_text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "platform/files.h"

namespace bb::platform {

std::string XmlError::Message() const {
  if (line <= 0) return reason;
  return "line " + std::to_string(line) + ": " + reason;
}

// ---- value forms ------------------------------------------------------------------

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimXmlSpace(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)? -- the invariant
// number form; from_chars alone would also take "inf", "nan" and hex.
bool IsDecimalNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // One count spans both sides of the point, so "5." and ".5" pass while "." and "+" fail.
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

// For a number from_chars finds out of range: does it lie above the largest
// float (true) or below the smallest (false)? Decided by the decimal exponent
// of its first significant digit.
bool AboveRange(std::string_view s) {
  // s must have passed IsDecimalNumber: its first character and the one after the exponent mark
  // are read without a check.
  const size_t begin = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  const size_t end = std::min(s.find_first_of("eE"), s.size());
  const std::string_view mantissa = s.substr(begin, end - begin);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  // The power of ten of the first nonzero digit. "123.5e30" has point 3 and first 0, which gives
  // 2, and the written exponent makes it 32: above. "0.001e-50" has point 1 and first 4, which
  // gives -3, then -53: below.
  long long exponent = first < point ? static_cast<long long>(point - first - 1)
                                     : -static_cast<long long>(first - point);
  if (end < s.size()) {
    size_t i = end + 1;
    const bool negative = s[i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    long long written = 0;
    // Capped at every digit, so a long exponent cannot overflow.
    for (; i < s.size(); ++i) written = std::min<long long>(written * 10 + (s[i] - '0'), 1'000'000'000);
    exponent += negative ? -written : written;
  }
  return exponent > 0;
}

}  // namespace

std::string FormatXmlFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same float. The
  // rest of the method only places the point and pads with zeros.
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(result.ptr - buf));  // "-1.2345e+01"
  const bool negative = sci.front() == '-';
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  // from_chars takes a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

  std::string out = negative ? "-" : "";
  // Negative zero keeps its sign and becomes "-0".
  if (digits == "0") return out + "0";
  const int count = static_cast<int>(digits.size());
  // Exponents from -4 to 6 are written out in full, the others with at least two exponent digits:
  // 1e7 gives "1E+07" and 0.00001 gives "1E-05".
  if (exponent < -4 || exponent >= 7) {
    out += digits[0];
    if (count > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (exponent < 0) {
    // 0.00125 has the digits 125 and exponent -3, so two zeros go between the point and the
    // digits.
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (count <= exponent + 1) {
    // 1200 has the digits 12 and exponent 3, so two zeros are added and no point is written.
    out += digits + std::string(static_cast<size_t>(exponent + 1 - count), '0');
  } else {
    // 12.5 has the digits 125 and exponent 1, so the point falls after the second digit.
    out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
  }
  return out;
}

std::optional<float> ParseXmlFloat(std::string_view text) {
  const std::string_view s = TrimXmlSpace(text);
  // The special names are matched first, in exactly this case, since IsDecimalNumber refuses
  // words.
  if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (s == "INF") return std::numeric_limits<float>::infinity();
  if (s == "-INF") return -std::numeric_limits<float>::infinity();
  if (!IsDecimalNumber(s)) return std::nullopt;
  const bool negative = s.front() == '-';
  const std::string_view number = s.front() == '+' ? s.substr(1) : s;
  float value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::general);
  // Out of range is not an error: too large becomes infinity and too small becomes zero, with the
  // sign kept. "-1e39" gives negative infinity and "1e-60" gives 0.
  if (result.ec == std::errc::result_out_of_range) {
    const float magnitude = AboveRange(s) ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -magnitude : magnitude;
  }
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<int> ParseXmlInt(std::string_view text) {
  std::string_view s = TrimXmlSpace(text);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // With the plus gone, from_chars would read "+-5" as -5.
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  int value = 0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character it cannot use, so comparing the end refuses "12a"; a
  // number too large for an int shows in ec.
  if (s.empty() || result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseXmlBool(std::string_view text) {
  const std::string_view s = TrimXmlSpace(text);
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  return std::nullopt;
}

// ---- writing ------------------------------------------------------------------------

namespace {

void AppendEscapedText(std::string& out, std::string_view raw) {
  static const char* const kHex = "0123456789ABCDEF";
  const std::string text = SanitizeStoredText(raw);
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      // Only one byte is replaced before the scan goes on, so valid text right after a bad byte is
      // kept.
      out += "\xEF\xBF\xBD";  // U+FFFD: a text that is not UTF-8 could not be read back at all
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '\r') {
      // A raw carriage return would be read back as a line feed, because the parser normalises
      // line ends.
      out += "&#xD;";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
      // Other control characters as references too, so they survive the trip.
      out += "&#x";
      // The high hex digit is written only when it is not 0: 0x1B gives 1B and 0x07 gives 7.
      if (static_cast<unsigned char>(c) >= 0x10) out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 0xFu];
      out += ';';
    } else {
      out += c;
    }
    i += length;
  }
}

}  // namespace

namespace xml_detail {

Writer::Writer() { out_ = R"(<?xml version="1.0" encoding="utf-16"?>)"; }

void Writer::NewLine() {
  // Open leaves its start tag unfinished, so whatever goes on the next line has to finish it
  // first.
  if (openTagPending_) {
    out_ += '>';
    openTagPending_ = false;
  }
  out_ += '\n';
  out_.append(static_cast<size_t>(depth_) * 2, ' ');
}

void Writer::OpenRoot(std::string_view name) {
  Open(name);
  // Must follow Open at once, while the start tag can still take attributes.
  out_ += R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema")";
}

void Writer::Open(std::string_view name) {
  NewLine();
  out_ += '<';
  out_ += name;
  openTagPending_ = true;
  ++depth_;
}

void Writer::Close(std::string_view name) {
  --depth_;
  // Still pending means nothing was written inside, so the element ends as a self-closing tag.
  // Otherwise the lowered depth_ lines the end tag up with its start tag.
  if (openTagPending_) {
    out_ += " />";
    openTagPending_ = false;
    return;
  }
  NewLine();
  out_ += "</";
  out_ += name;
  out_ += '>';
}

void Writer::TextElement(std::string_view name, std::string_view text) {
  NewLine();
  out_ += '<';
  out_ += name;
  if (text.empty()) {
    out_ += " />";
    return;
  }
  out_ += '>';
  // The value and its end tag stay on this line, since a line break or indent here would be read
  // back as part of the value.
  AppendEscapedText(out_, text);
  out_ += "</";
  out_ += name;
  out_ += '>';
}

// ---- reading ------------------------------------------------------------------------

namespace {

// Unlike in ReadXmlEntries, references are decoded here, which undoes AppendEscapedText.
// parse_ws_pcdata keeps text made only of white space, which pugixml would otherwise drop.
constexpr unsigned kParseFlags = pugi::parse_escapes | pugi::parse_eol | pugi::parse_cdata | pugi::parse_ws_pcdata;

// Lines count from 1, and the text is scanned from its start on each call.
int LineOf(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool Refuse(XmlError& error, int line, std::string reason) {
  error.line = line;
  error.reason = std::move(reason);
  return false;
}

bool CheckEncoding(std::string_view text, XmlError& error) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\0') return Refuse(error, LineOf(text, i), "the document holds a NUL character");
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return Refuse(error, LineOf(text, i), "the document is not valid UTF-8");
    i += length;
  }
  return true;
}

// Walks the markup once without building anything: refuses DTDs and other
// declarations, and nesting deeper than kXmlMaxDepth. Anything malformed is
// left for the parser to report; the walk only has to count at least as deep
// as the parser can get before it stops.
bool CheckStructure(std::string_view text, XmlError& error) {
  int depth = 0;
  const auto skipTo = [&](size_t from, std::string_view end) {
    const size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
  };
  for (size_t pos = 0; pos < text.size();) {
    const size_t i = std::min(text.find('<', pos), text.size());
    if (depth == 0) {
      for (size_t k = pos; k < i; ++k) {
        // At depth 0 the walk is before or after the root, where only white space may stand
        // between markup.
        if (!IsXmlSpace(text[k])) return Refuse(error, LineOf(text, k), "text outside the root element");
      }
    }
    if (i == text.size()) break;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      // Comments and CDATA sections are skipped whole, so tags written inside them do not change
      // the depth. When the end mark is missing, the walk goes to the end of the text.
      pos = skipTo(i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      pos = skipTo(i + 9, "]]>");
    } else if (rest.starts_with("<!")) {
      return Refuse(error, LineOf(text, i),
                    rest.starts_with("<!DOCTYPE") ? "a DTD is not allowed" : "markup declarations are not allowed");
    } else if (rest.starts_with("<?")) {
      pos = skipTo(i + 2, "?>");
    } else if (rest.starts_with("</")) {
      // Held at 0, or surplus end tags would let later elements nest deeper than the limit.
      depth = std::max(0, depth - 1);
      pos = skipTo(i + 2, ">");
    } else {
      size_t j = i + 1;
      char quote = 0;
      // A closing bracket inside a quoted attribute value does not end the tag, so quotes are
      // followed to their match.
      for (; j < text.size(); ++j) {
        const char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      const bool selfClosing = j < text.size() && text[j - 1] == '/';
      // A self-closing element opens no level. The root counts as level 1, so level kXmlMaxDepth
      // itself still passes.
      if (!selfClosing && ++depth > kXmlMaxDepth) {
        return Refuse(error, LineOf(text, i),
                      "elements are nested deeper than " + std::to_string(kXmlMaxDepth) + " levels");
      }
      pos = j + 1;
    }
  }
  return true;
}

}  // namespace

struct Document::Impl {
  pugi::xml_document doc;
  std::string_view text;
  pugi::xml_node root;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Document::~Document() = default;

bool Document::Parse(std::string_view text, std::string_view rootName, XmlError& error) {
  if (text.size() > kXmlMaxBytes) return Refuse(error, 0, "the document is larger than 16 MiB");
  // Removed before the parser and LineAt get the text, so that offsets from the one fit the other.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!CheckEncoding(text, error) || !CheckStructure(text, error)) return false;
  // A view, not a copy: LineAt reads it later, so the caller's text must stay alive and unchanged
  // as long as lines are asked for.
  impl_->text = text;
  const pugi::xml_parse_result result =
      impl_->doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (!result) return Refuse(error, LineAt(result.offset), result.description());

  pugi::xml_node root;
  for (pugi::xml_node node : impl_->doc.children()) {
    if (node.type() != pugi::node_element) continue;
    // pugixml accepts several top-level elements, so the loop goes on after the first one to find
    // a second.
    if (root) return Refuse(error, LineAt(node.offset_debug()), "more than one root element");
    root = node;
  }
  if (!root) return Refuse(error, LineOf(text, text.size()), "no root element");
  if (rootName != root.name()) {
    return Refuse(error, LineAt(root.offset_debug()),
                  "the root element is '" + std::string(root.name()) + "', expected '" + std::string(rootName) + "'");
  }
  impl_->root = root;
  return true;
}

Element Document::Root() const { return Element(impl_->root.internal_object(), this); }

int Document::LineAt(std::ptrdiff_t offset) const {
  return offset < 0 ? 0 : LineOf(impl_->text, static_cast<size_t>(offset));
}

std::string_view Element::Name() const { return pugi::xml_node(node_).name(); }

Element Element::FirstChild() const {
  for (pugi::xml_node child = pugi::xml_node(node_).first_child(); child; child = child.next_sibling()) {
    // Text nodes are stepped over, such as the line breaks and indents Writer puts between
    // elements.
    if (child.type() == pugi::node_element) return Element(child.internal_object(), doc_);
  }
  return {};
}

Element Element::Next() const {
  for (pugi::xml_node next = pugi::xml_node(node_).next_sibling(); next; next = next.next_sibling()) {
    if (next.type() == pugi::node_element) return Element(next.internal_object(), doc_);
  }
  return {};
}

std::string Element::Text() const {
  std::string text;
  for (pugi::xml_node child = pugi::xml_node(node_).first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      // A value can come in several pieces, for instance when part of it is a CDATA section, so
      // the pieces are joined in order.
      text += child.value();
    } else if (child.type() == pugi::node_element) {
      // Fail throws, so a partial value is not returned.
      Fail(*this, "'" + std::string(Name()) + "' holds elements where a value was expected");
    }
  }
  return text;
}

int Element::Line() const { return doc_->LineAt(pugi::xml_node(node_).offset_debug()); }

void Fail(const Element& element, std::string reason) { throw ReadFault{XmlError{element.Line(), std::move(reason)}}; }

void FailValue(const Element& element, std::string_view type, std::string_view text) {
  constexpr size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  // Keeps the message short: a value longer than 40 bytes is cut and marked as cut.
  if (text.size() > kShown) shown += "...";
  Fail(element, "'" + shown + "' is not a valid " + std::string(type) + " for '" + std::string(element.Name()) + "'");
}

bool ReadDocumentFile(const std::filesystem::path& path, std::string& text, XmlError& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Refuse(error, 0, "cannot read " + path.string() + ": " + ec.message());
  // Tested on the file's size, so an oversized file is refused before it is loaded; Parse tests
  // the text again.
  if (size > kXmlMaxBytes) return Refuse(error, 0, "the document is larger than 16 MiB");
  auto read = Files::ReadText(path);
  if (!read) return Refuse(error, 0, "cannot read " + path.string());
  text = std::move(*read);
  return true;
}

bool WriteDocumentFile(const std::filesystem::path& path, const std::string& text, std::string* error) {
  return Files::WriteAtomic(path, std::string_view(text), error);
}

}  // namespace xml_detail
}  // namespace bb::platform
