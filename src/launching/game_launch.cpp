/*
 * Starts library games, keeps track of their processes and stops them on request. A start checks
 * that the game may run, builds the command from a fresh inspection of the executable, spawns it,
 * counts the launch and only then hands over the child and enters the running record. Stopping
 * goes the other way, from the game id to the record, to its pid and to the held child. Both
 * halves therefore depend on the record and the child agreeing on the pid.
 */
#include "launching/game_launch.hpp"

#include "catalogue/installer_registry.hpp"
#include "core/busy_guard.hpp"
#include "documents/unix_millis.hpp"
#include "launching/play_tracking.hpp"
#include "launching/tracked_children.hpp"
#include "library/launch_arguments.hpp"
#include "library/library_entries.hpp"
#include "platform/play_clock.hpp"
#include "runtime/shared.hpp"
#include "text/user_text.hpp"

namespace launching {
namespace {

// The code a stopped game's session records, as a forced end reports it.
constexpr std::int32_t STOPPED_EXIT_CODE = 1;

// Counts the launch. One that cannot be counted is taken back rather than
// tracking a game whose statistics are already wrong.
Status count_launch_or_stop(preferences::PreferencesState& preferences, std::string_view game_id,
                            std::uint64_t started_at, const platform::Clock& clock,
                            platform::ChildProcess& child) {
  auto recorded =
      record_game_launch(preferences, game_id, started_at, documents::now_unix_millis(clock));
  // Waits only after a successful terminate, since waiting on a game that is still running could
  // block for as long as it is played. The caller gets the counting error whether or not the stop
  // worked.
  if (!recorded && child.terminate(STOPPED_EXIT_CODE)) (void)child.wait();
  return recorded;
}

}  // namespace

Status set_launch_arguments(library::LocalLibrary& library, std::string_view game_id,
                            std::string_view argument_text, std::string_view version_label) {
  const library::Entry* stored = library::find_library_entry(library, game_id);
  if (!stored) return fail("Add this game first.");
  auto words = TRY(library::parse_launch_arguments(argument_text));
  auto label = TRY(text::validate_user_text(version_label, MAX_VERSION_LABEL_CHARS));
  // Both texts have been validated by now, and the edit is made on a copy, so a rejected label or
  // a failed store does not leave the entry half changed.
  library::Entry entry = *stored;
  entry.arguments = std::move(words);
  entry.version_label = std::move(label);
  TRY(library::upsert_library_entry(library, std::move(entry)));
  return {};
}

Result<LaunchCommand> prepare_launch_command(const library::LocalLibrary& library,
                                             std::string_view game_id) {
  const library::Entry* entry = library::find_library_entry(library, game_id);
  if (!entry) return fail("Add an executable for this game first.");
  // Inspected at every launch, because the file may have been replaced since import; the path used
  // from here on is the inspected one.
  auto inspected = TRY(library::inspect_executable(entry->executable));
  // Exact comparison: a digest stored in upper case never matches, so such
  // an entry has to be imported (and reviewed) again.
  if (inspected.sha256 != entry->sha256) {
    return fail(
        "This executable changed since import. Use Review executable to inspect and accept this "
        "version.");
  }
  const auto folder = inspected.path.parent_path();
  if (folder.empty()) return fail("Invalid executable folder.");
  // The entry's own working directory wins and the executable's folder is the fallback; whichever
  // is chosen has to pass the same check.
  auto working_folder = TRY(library::check_local_folder(entry->working_directory.value_or(folder)));
  return LaunchCommand{inspected.path, entry->arguments, std::move(working_folder), inspected.kind};
}

Result<platform::SpawnRequest> spawn_request_for(const LaunchCommand& command,
                                                 const platform::ProgramFinder& find_program) {
  platform::SpawnRequest request{command.program, command.arguments, command.working_folder};
  if (command.kind == library::ExecutableKind::native) return request;
  return platform::windows_program_request(request, find_program);
}

Result<std::uint32_t> start_tracked_game(runtime::Core& core, std::string_view game_id,
                                         const LaunchServices& services) {
  TRY(core::ensure_current_version_idle(core, game_id));
  const library::Entry* entry = library::find_library_entry(core.library, game_id);
  if (entry && entry->uninstall_started) return fail(std::string(library::UNINSTALL_INTERRUPTED));
  const auto* support = catalogue::find_installer_support(game_id);
  // Holds back a managed copy only when its recipe has setup steps and its data is not yet
  // prepared; a recipe with an empty setup list starts straight away.
  if (entry && entry->managed && !entry->managed->current.data_prepared && support &&
      support->recipe && !support->recipe->setup.empty()) {
    return fail("Prepare your original PS2 ISO before launching this managed OpenGOAL copy.");
  }
  // Also fails when the game has no entry, which is why the code after the spawn may use entry
  // without another null test.
  auto command = TRY(prepare_launch_command(core.library, game_id));

  const auto request = TRY(spawn_request_for(command, services.find_program));
  auto& spawner = services.spawner ? *services.spawner : platform::system_processes();
  auto child = spawner.spawn(request);
  if (!child) return fail("Windows could not start this executable.");

  const platform::Clock& clock = services.clock ? *services.clock : platform::play_clock();
  // Read now because the child is moved away further down, while the record still needs its pid.
  const std::uint32_t pid = (*child)->pid();
  const std::uint64_t started_at = documents::now_unix_millis(clock);
  // A managed game whose support mode is "setup" is still tracked and can be stopped, but it adds
  // neither a launch nor play time.
  const bool counts = !(entry->managed && support && support->mode == "setup");
  // Comes before the child is handed over and the record entered, so a launch that could not be
  // counted leaves no running game behind.
  if (counts) TRY(count_launch_or_stop(core.preferences, game_id, started_at, clock, **child));
  TrackedProcess record;
  record.pid = pid;
  record.started_at = started_at;
  // The state document reads the record's instant with the ordinary
  // monotonic clock; play time is measured on the play clock, which also
  // counts time the machine spent suspended.
  const platform::Clock& shown = services.shown_clock ? *services.shown_clock
                                 : services.clock     ? clock
                                                      : platform::system_clock();
  record.started = shown.monotonic_now();
  record.play_started = clock.monotonic_now();
  record.booked_seconds = 0;
  record.counts_play_time = counts;
  // Handed over before the record appears, so that a record entered by a start has a child to be
  // found by its pid.
  hold_tracked_child(std::move(*child));
  // Replaces a record that an earlier run of the same game may have left, so each game id has at
  // most one.
  core.running_games.edit().insert_or_assign(std::string(game_id), record);
  // The maintenance ticker credits its play time from now on.
  runtime::state_changed().ring();
  return pid;
}

Status stop_tracked_game(runtime::Core& core, std::string_view game_id) {
  const auto found = core.running_games.find(std::string(game_id));
  if (found == core.running_games.end()) return fail("The tracked process has already ended.");
  // The record can outlive its process, so a missing child is reported just like a missing record.
  auto* child = tracked_child(found->second.pid);
  if (!child) return fail("The tracked process has already ended.");
  // Does not wait for the process to end and leaves the record in place; success means only that
  // the termination call succeeded.
  if (!child->terminate(STOPPED_EXIT_CODE)) {
    return fail("Could not stop the tracked process. Close its window instead.");
  }
  return {};
}

}  // namespace launching
