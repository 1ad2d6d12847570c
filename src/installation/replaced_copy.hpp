#pragma once
// A repair installs the current version's very package again, and the copy
// it replaces, which may be damaged, is no version to roll back to
// (rollback_target skips it). Once the repaired version is recorded, that
// copy therefore goes: its unchanged engine files, and each file the repair
// carried over (user files, changed configuration) whose copy still holds
// the same bytes. What else it holds stays where it is: changed engine
// files, user files that were not carried over, links, the launcher's own
// files. Folders left empty go, the copy's own folder among them.
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/core.hpp"
#include "installation/user_file_preservation.hpp"
#include "library/installed_version.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace installation {

// Takes away the kept version `replaced` of the game as above, flushes the
// removals to the disk, and only then drops its record from the library.
// `carried` are the files the repair copied from it into `repaired_root`.
// A removal that stops part-way keeps the record, so the library never says
// the copy is gone while part of it is still there; its files stay for the
// uninstall, as they did before the repair.
Status remove_replaced_copy(const runtime::SharedStore<runtime::Core>& store,
                            std::string_view game_id, const library::InstalledVersion& replaced,
                            const std::filesystem::path& repaired_root,
                            const std::vector<CarriedFile>& carried,
                            const std::filesystem::path& games);

}  // namespace installation
