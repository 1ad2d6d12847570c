/*
 * Converts the settings and staged-package records to and from compact JSON text and checks a
 * staged size, with a default or a fixed failure text when that does not work.
 */
#include "launcher_updates/update_records.hpp"

#include "json/key_order.hpp"

namespace launcher_updates {

bool automatic_from_text(std::string_view text) {
  auto options = json::read_text<Options>(text);
  return options ? options->automatic : true;
}

Result<std::string> options_text(const Options& options) {
  auto text = json::write_text(options, json::Form::compact);
  if (!text) return fail("Could not save update settings.");
  return text;
}

Result<std::string> staged_text(const Staged& staged) {
  // Sorting is done on a copy, leaving the caller's manifest as it was; equal manifests then give
  // the same text whatever their member order.
  Staged ordered = staged;
  ordered.manifest = json::with_sorted_keys(staged.manifest);
  auto text = json::write_text(ordered, json::Form::compact);
  if (!text) return fail("Could not save release information.");
  return text;
}

Status check_staged_size(const Staged& staged) {
  if (staged.size < 1 || staged.size > MAX_UPDATE_PACKAGE_BYTES)
    return fail("The saved update has an invalid size. Check again to replace it.");
  return {};
}

}  // namespace launcher_updates
