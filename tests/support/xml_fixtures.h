#pragma once
// The stored documents under tests/fixtures/xml, and the check that a record
// reads one and writes it back byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/xml_record.h"

namespace bb::test {

inline std::string XmlFixture(const std::string& name) {
  const auto text = platform::Files::ReadText(std::filesystem::path(BB_SOURCE_DIR) / "tests/fixtures/xml" / name);
  EXPECT_TRUE(text) << name;
  return text.value_or("");
}

// `file` reads as `expected`, and the record writes back the file's text.
template <class T>
void ExpectReadsAndWritesBack(const std::string& file, const T& expected) {
  SCOPED_TRACE(file);
  const std::string text = XmlFixture(file);
  platform::XmlError error;
  const auto record = platform::ReadXml<T>(text, &error);
  ASSERT_TRUE(record) << error.Message();
  EXPECT_EQ(*record, expected);
  EXPECT_EQ(platform::WriteXml(*record), text);
}

}  // namespace bb::test
