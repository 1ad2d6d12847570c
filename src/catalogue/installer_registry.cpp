#include "catalogue/installer_registry.hpp"

#include "catalogue/embedded_documents.hpp"
#include "runtime/invariant.hpp"

namespace catalogue {

Result<InstallerRegistry> read_installer_registry(std::string_view text) {
  return json::read_text<InstallerRegistry>(text);
}

const InstallerRegistry& installer_registry() {
  // Built once, whichever thread asks first; readers that arrive meanwhile
  // wait for it. Start-up builds it before any command runs.
  static const InstallerRegistry registry = [] {
    auto read = read_installer_registry(BUNDLED_INSTALLER_REGISTRY_TEXT);
    if (!read)
      runtime::fatal(std::string(INVALID_BUNDLED_INSTALLER_REGISTRY) + ": " + read.error());
    return std::move(*read);
  }();
  return registry;
}

const Support* find_installer_support(std::string_view game_id) {
  const auto& registry = installer_registry();
  auto it = registry.find(std::string(game_id));
  return it == registry.end() ? nullptr : &it->second;
}

}  // namespace catalogue
