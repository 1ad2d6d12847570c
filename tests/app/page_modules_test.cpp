// The page's data modules are written from the same documents the core
// embeds; this reads them back and compares value for value, key order
// included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "catalogue/embedded_documents.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "progress/bundled_achievement_registry.hpp"
#include "releases/reviewed_release_snapshot.hpp"

namespace {

const std::filesystem::path PAGE_MODULES =
    std::filesystem::path(DORVO_SOURCE_DIR) / "ui" / "src" / "generated";

// The JSON literal of a module "…\n<declaration> <literal>;\n".
std::string literal_of(const std::string& file, const std::string& declaration) {
  std::ifstream in(PAGE_MODULES / file, std::ios::binary);
  if (!in) return "";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const std::string head = "\n" + declaration + " ";
  const auto start = text.find(head);
  if (start == std::string::npos || !text.ends_with(";\n")) return "";
  return text.substr(start + head.size(), text.size() - start - head.size() - 2);
}

TEST(PageModules, CarryTheCoresDocuments) {
  const struct {
    const char* file;
    const char* declaration;
    std::string_view core;
  } modules[] = {
      {"catalogue.js", "export const CATALOGUE =", catalogue::BUNDLED_CATALOGUE_TEXT},
      {"registry.js",
       "export const INSTALLER_REGISTRY =", catalogue::BUNDLED_INSTALLER_REGISTRY_TEXT},
      {"releases.js", "export default", releases::REVIEWED_RELEASE_SNAPSHOT},
      {"achievements.js", "export const ACHIEVEMENT_REGISTRY =",
       progress::BUNDLED_ACHIEVEMENT_REGISTRY_TEXT},
  };
  for (const auto& m : modules) {
    SCOPED_TRACE(m.file);
    const std::string literal = literal_of(m.file, m.declaration);
    ASSERT_FALSE(literal.empty()) << "missing or malformed: " << (PAGE_MODULES / m.file);
    auto page = json::parse(literal);
    ASSERT_TRUE(page) << page.error();
    auto core = json::parse(m.core);
    ASSERT_TRUE(core);
    // Written compact, keys in the core's order.
    EXPECT_EQ(literal, *json::write(*core, json::Form::compact));
  }
}

}  // namespace
