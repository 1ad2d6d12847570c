#include "preparation/original_data_preparation.hpp"

#include <sys/stat.h>

#include "catalogue/installer_registry.hpp"
#include "core/busy_guard.hpp"
#include "installation/archive_paths.hpp"
#include "launching/game_launch.hpp"
#include "launching/tracked_children.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_entries.hpp"
#include "preparation/preparation_log.hpp"
#include "preparation/preparation_polling.hpp"
#include "runtime/detached_thread.hpp"
#include "runtime/shared.hpp"
#include "text/ascii_text.hpp"

namespace preparation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ISO_REFUSED = "Choose a local PS2 .iso file smaller than 16 GB.";

bool has_iso_extension(const fs::path& path) {
  const auto extension = path.extension().string();
  return text::same_ignoring_ascii_case(extension, ".iso");
}

// The chosen file: canonical, in a local folder, a regular .iso file of at
// most MAX_ISO_BYTES.
Result<fs::path> check_iso(const fs::path& chosen) {
  std::error_code error;
  const fs::path iso = fs::canonical(chosen, error);
  if (error) return fail("The selected ISO is unavailable.");
  const fs::path folder = iso.parent_path();
  if (folder.empty() || folder == iso) return fail("Invalid ISO folder.");
  TRY(library::check_local_folder(folder));
  if (!has_iso_extension(iso) || !fs::is_regular_file(iso, error))
    return fail(std::string(ISO_REFUSED));
  struct stat info {};
  if (::stat(iso.c_str(), &info) != 0) return fail("ISO unavailable.");
  if (std::uint64_t(info.st_size) > MAX_ISO_BYTES) return fail(std::string(ISO_REFUSED));
  return iso;
}

// The extractor of the current version, inspected and matched against its
// manifest record.
Result<library::InspectedExecutable> check_extractor(const library::InstalledVersion& version) {
  // The top-level name itself, for the linked-folder check; the manifest
  // may spell it in another letter case, which is the file on disk.
  TRY(installation::resolve_install_path(version.root, EXTRACTOR_FILE_NAME));
  const library::OwnedFile* record = extractor_path(version.files);
  if (!record) return fail("The installed extractor is not in the verified manifest.");
  const fs::path path = TRY(installation::resolve_install_path(version.root, record->path));
  auto inspected = TRY(library::inspect_executable(path));
  if (inspected.sha256 != record->sha256) return fail(std::string(EXTRACTOR_CHANGED));
  return inspected;
}

}  // namespace

Status check_preparation_project(std::string_view game_id) {
  const auto* support = catalogue::find_installer_support(game_id);
  if (!support || !support->recipe || support->recipe->setup.empty()) {
    return fail(std::string(OWN_SETUP_INTERFACE));
  }
  return {};
}

const library::OwnedFile* extractor_path(const std::vector<library::OwnedFile>& files) {
  for (const auto& file : files)
    if (text::same_ignoring_ascii_case(file.path, EXTRACTOR_FILE_NAME)) return &file;
  return nullptr;
}

std::string wine_path(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

Result<std::uint32_t> run_original_data_preparation(runtime::Core& core, std::string_view game_id,
                                                    const fs::path& chosen_iso,
                                                    const PreparationServices& services) {
  TRY(core::ensure_current_version_idle(core, game_id));
  const auto* support = catalogue::find_installer_support(game_id);
  if (!support || !support->recipe)
    return fail("This game has no managed data-preparation adapter.");
  const std::string& setup = support->recipe->setup;
  if (setup != "jak1" && setup != "jak2") {
    return fail(
        "This project handles original-data selection in its own interface. See its setup "
        "instructions.");
  }
  const fs::path iso = TRY(check_iso(chosen_iso));
  const library::Entry* entry = library::find_library_entry(core.library, game_id);
  if (!entry) return fail("Install the OpenGOAL engine first.");
  if (!entry->managed) return fail("Use a managed OpenGOAL installation.");
  const library::InstalledVersion& version = entry->managed->current;
  const auto extractor = TRY(check_extractor(version));

  auto log = TRY(open_preparation_log(version.root));
  const launching::LaunchCommand command{
      extractor.path, {"--game", setup, wine_path(iso)}, version.root, extractor.kind};
  // The extractor is a Windows program: without wine the refusal says so,
  // as a game's launch does.
  auto request = TRY(launching::spawn_request_for(command, services.find_program));
  // Unattended: no terminal, nothing to read, both output streams captured.
  request.null_input = true;
  request.capture_output = true;
  request.new_session = true;
  // The system cannot lock the file against changes between the check and
  // the start, so the start at least refuses a file that is no longer the
  // one that was hashed.
  if (library::current_file_identity(extractor.path) != extractor.identity) {
    return fail(std::string(EXTRACTOR_CHANGED));
  }
  auto& spawner = services.spawner ? *services.spawner : platform::system_processes();
  auto child = spawner.spawn(request);
  if (!child) return fail(std::string(EXTRACTOR_START_FAILED));

  auto pipes = (*child)->take_output_pipes();
  const auto& start_thread =
      services.start_thread ? services.start_thread : runtime::start_detached;
  for (auto* pipe : {&pipes.output, &pipes.errors}) {
    if (!pipe->is_open()) continue;
    auto body = [log, moved = std::make_shared<platform::PipeReader>(std::move(*pipe))] {
      capture_pipe_output(log, std::move(*moved));
    };
    if (!start_thread(body)) {
      // An undrained pipe would stall the extractor, and the game with it,
      // in "preparing" for good: take the start back before anything is
      // recorded.
      end_extractor(**child);
      return fail(std::string(EXTRACTOR_START_FAILED));
    }
  }

  const platform::Clock& clock = services.clock ? *services.clock : platform::system_clock();
  const std::uint32_t pid = (*child)->pid();
  core.finished_preparations.edit().erase(std::string(game_id));
  launching::hold_tracked_child(std::move(*child));
  core.running_preparations.edit().insert_or_assign(std::string(game_id),
                                                    PreparationJob{pid, clock.monotonic_now()});
  // The maintenance ticker settles it once its extractor ends.
  runtime::state_changed().ring();
  return pid;
}

}  // namespace preparation
