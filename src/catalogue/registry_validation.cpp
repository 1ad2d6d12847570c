/*
 * Checks a registry member by member and stops at the first failure. For each member the walk
 * looks up the id, then tests mode and notes, and hands a recipe, if there is one, to a stricter
 * check that uses the bare-name test on its executable.
 */
#include "catalogue/registry_validation.hpp"

#include <algorithm>

#include "catalogue/catalogue.hpp"

namespace catalogue {

// The drive test catches "C:game.exe", which holds no slash and would pass the separator search.
bool is_bare_file_name(std::string_view executable) {
  // A drive prefix ("C:") is not part of any component; a separator anywhere
  // means the last component is not the whole text (or there is none).
  const bool drive = executable.size() >= 2 && executable[1] == ':' &&
                     ((executable[0] >= 'a' && executable[0] <= 'z') ||
                      (executable[0] >= 'A' && executable[0] <= 'Z'));
  if (drive) return false;
  if (executable.find_first_of("/\\") != std::string_view::npos) return false;
  return !executable.empty() && executable != "." && executable != "..";
}

namespace {

// Needs `support.recipe` to be set, since it is dereferenced unchecked.
Status validate_recipe(const Support& support) {
  const Recipe& recipe = *support.recipe;
  const bool valid = support.mode != "manual" && !recipe.includes.empty() &&
                     (recipe.format == "zip" || recipe.format == "exe") &&
                     (recipe.channel == "stable" || recipe.channel == "prerelease" ||
                      recipe.channel == "nightly") &&
                     is_bare_file_name(recipe.executable);
  if (!valid) return fail(std::string(INVALID_BUNDLED_INSTALLER_RECIPE));
  return {};
}

}  // namespace

Status validate_installer_registry(const InstallerRegistry& registry) {
  for (const auto& [id, support] : registry) {
    TRY(find_catalogue_project(id));
    if ((support.mode != "engine" && support.mode != "manual" && support.mode != "setup") ||
        support.notes.empty())
      return fail(std::string(INVALID_BUNDLED_INSTALLATION_SUPPORT));
    // No mode requires a recipe, so a member without one has passed here.
    if (!support.recipe) continue;
    TRY(validate_recipe(support));
  }
  return {};
}

Status validate_installer_registry() {
  return validate_installer_registry(installer_registry());
}

}  // namespace catalogue
