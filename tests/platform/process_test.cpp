/*
 * Starts real child processes through platform::system_processes() and checks what a child
 * receives, how it ends and what its handle answers afterwards. The usual path is to fill a
 * SpawnRequest inside a ScratchFolder, spawn it, wait for the end and then compare the file or
 * pipe the child wrote. Where a child has to stay alive, its report is read first, which proves
 * that the program got going before the test acts on it. The last two tests need no child: they
 * cover the path search and the play clock.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include "platform/play_clock.hpp"
#include "platform/stop_signals.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"

namespace {

using test_support::ScratchFolder;

// Polls until the child has ended (a real process: no clock to drive).
std::optional<std::int32_t> await_exit(platform::ChildProcess& child) {
  // A failed poll is treated like a child that still runs: sleep and try again. An error that
  // lasts therefore also ends as nullopt once the deadline has passed.
  const auto deadline = test_support::hang_deadline();
  while (std::chrono::steady_clock::now() < deadline) {
    auto state = child.poll_exit();
    // There are two layers here: the outer one says whether the poll worked, the inner one stays
    // empty while the child runs.
    if (state && *state) return **state;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(SpawnProcess, PassesTheArgumentVectorAndFolderAndReturnsTheExitCode) {
  ScratchFolder scratch;
  const auto folder = scratch / "game folder";
  std::filesystem::create_directories(folder);
  const auto report_file = scratch / "report.json";
  // A shell would split, expand or unquote these words. Their unchanged arrival, the empty one
  // included, shows that each reaches the program as one argument.
  platform::SpawnRequest request{
      test_support::record_launch_program(),
      {report_file.string(), "two words", "$HOME", "*", "'q'", "", "--exit=7"},
      folder};
  auto child = platform::system_processes().spawn(request);
  ASSERT_TRUE(child) << child.error();
  EXPECT_GT((*child)->pid(), 0u);
  EXPECT_EQ(await_exit(**child), 7);
  const auto report = test_support::read_launch_report(report_file);
  ASSERT_TRUE(report);
  // The report leaves out the first argument, its own path, but keeps "--exit=7", which also chose
  // the exit code.
  EXPECT_EQ(report->arguments,
            (std::vector<std::string>{"two words", "$HOME", "*", "'q'", "", "--exit=7"}));
  EXPECT_EQ(report->working_folder, folder.string());
  // Collected once: the answer stays, and no zombie is left behind.
  EXPECT_EQ((*child)->poll_exit().value(), 7);
  // waitpid gives -1 because this process has no such child any more; a zombie would make it
  // return the pid.
  EXPECT_EQ(::waitpid(pid_t((*child)->pid()), nullptr, WNOHANG), -1);
}

// The launcher ignores SIGXFSZ and SIGPIPE and blocks its stop signals in
// some threads; a game started from such a thread still gets the defaults.
TEST(SpawnProcess, AGameStartsWithDefaultDispositionsAndAnEmptyMask) {
  platform::install_stop_signals();
  std::signal(SIGPIPE, SIG_IGN);
  ScratchFolder scratch;
  const auto report = scratch / "status";
  // Dispositions belong to the process but the signal mask to a thread, and a child inherits the
  // mask of the thread that spawns it. Blocking in a short-lived thread leaves the test's own
  // thread as it was.
  std::thread([&] {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // With sh -c the word after the script becomes $0, so the report path reaches the redirect
    // without being pasted into the script.
    platform::SpawnRequest request{
        "/bin/sh",
        {"-c", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status > \"$0\"", report},
        scratch.path()};
    auto child = platform::system_processes().spawn(request);
    // A failed ASSERT leaves only this lambda. The test body goes on after the join, and the count
    // of masks then fails too, as no report was written.
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ(await_exit(**child), 0);
  }).join();
  std::ifstream in(report);
  std::map<std::string, std::uint64_t> masks;
  // Each line is a name with its colon and a hexadecimal mask, hence the colon in the keys below.
  for (std::string name, hex; in >> name >> hex;) masks[name] = std::stoull(hex, nullptr, 16);
  ASSERT_EQ(masks.size(), 2u);
  EXPECT_EQ(masks["SigBlk:"], 0u);
  // Signal n is bit n - 1 of the mask: SIGINT, number 2, gives the value 2.
  const auto bit = [](int signal) { return std::uint64_t{1} << (signal - 1); };
  EXPECT_EQ(masks["SigIgn:"] & (bit(SIGXFSZ) | bit(SIGPIPE) | bit(SIGTERM) | bit(SIGINT)), 0u);
}

TEST(SpawnProcess, TerminateEndsTheChildWithTheGivenCode) {
  ScratchFolder scratch;
  const auto report_file = scratch / "report.json";
  auto child = platform::system_processes().spawn(
      {test_support::record_launch_program(), {report_file.string(), "--wait"}, scratch.path()});
  ASSERT_TRUE(child) << child.error();
  ASSERT_TRUE(test_support::read_launch_report(report_file));
  // The outer value is present and the inner one empty: the poll worked and the child is still
  // running.
  EXPECT_EQ((*child)->poll_exit().value(), std::nullopt);
  ASSERT_TRUE((*child)->terminate(1));
  EXPECT_EQ((*child)->wait().value(), 1);
  // Ending an ended child is no failure.
  EXPECT_TRUE((*child)->terminate(1));
}

TEST(SpawnProcess, ReportsAProgramThatCannotStart) {
  ScratchFolder scratch;
  // Both failures must come back from spawn itself, not as a child that starts and exits at once.
  auto missing = platform::system_processes().spawn({scratch / "absent", {}, scratch.path()});
  ASSERT_FALSE(missing);
  auto bad_folder = platform::system_processes().spawn(
      {test_support::record_launch_program(), {"x"}, scratch / "no-such-folder"});
  ASSERT_FALSE(bad_folder);
}

TEST(SpawnProcess, ALetGoChildIsStillCollected) {
  ScratchFolder scratch;
  const auto report_file = scratch / "report.json";
  // Kept outside the block, because the handle that knows the pid is gone when the block ends.
  pid_t pid = 0;
  {
    auto child = platform::system_processes().spawn(
        {test_support::record_launch_program(), {report_file.string(), "--wait"}, scratch.path()});
    ASSERT_TRUE(child) << child.error();
    pid = pid_t((*child)->pid());
    ASSERT_TRUE(test_support::read_launch_report(report_file));
  }
  // Dropping the handle left the process running.
  ASSERT_EQ(::kill(pid, 0), 0);
  ::kill(pid, SIGKILL);
  const auto deadline = test_support::hang_deadline();
  // Signal 0 only probes, and it still succeeds on a zombie. The loop ends before the deadline
  // only when the child has been collected.
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(::kill(pid, 0), 0) << "the ended child was not collected";
}

// Everything a pipe holds until every writer has closed its end.
std::string drain(platform::PipeReader& pipe) {
  // A failed read ends the loop just like the end of the stream and gives back the text gathered
  // so far.
  std::string text;
  char chunk[512];
  while (true) {
    auto got = pipe.read(chunk);
    if (!got || *got == 0) return text;
    text.append(chunk, *got);
  }
}

TEST(SpawnProcess, AnUnattendedToolGetsNullInputItsOwnSessionAndCapturedStreams) {
  ScratchFolder scratch;
  // The script prints the status of read, which is 1 at end of input, and then its session id.
  // That id equals the child's own pid only if the child leads a new session.
  platform::SpawnRequest request{
      "/bin/sh",
      {"-c", "read -r line; echo \"in:$?\"; ps -o sid= -p $$ | tr -d ' '; echo oops >&2"},
      scratch.path()};
  request.null_input = true;
  request.capture_output = true;
  request.new_session = true;
  // The test's own standard input has a line to give, which the tool must
  // not see.
  int line[2];
  ASSERT_EQ(::pipe(line), 0);
  ASSERT_EQ(::write(line[1], "x\n", 2), 2);
  ::close(line[1]);
  // Descriptor 0 is swapped for the pipe just around the spawn and put back before anything can
  // return early. A child that inherited it would read "x" and print "in:0".
  const int own_input = ::dup(0);
  ::dup2(line[0], 0);
  ::close(line[0]);
  auto child = platform::system_processes().spawn(request);
  ::dup2(own_input, 0);
  ::close(own_input);
  ASSERT_TRUE(child) << child.error();
  auto pipes = (*child)->take_output_pipes();
  ASSERT_TRUE(pipes.output.is_open() && pipes.errors.is_open());
  // Both reads end: the launcher holds no write end of its own.
  EXPECT_EQ(drain(pipes.output), "in:1\n" + std::to_string((*child)->pid()) + "\n");
  EXPECT_EQ(drain(pipes.errors), "oops\n");
  EXPECT_EQ(await_exit(**child), 0);
  // The pipes are handed out once; a second call gives closed readers.
  EXPECT_FALSE((*child)->take_output_pipes().output.is_open());
}

TEST(SpawnProcess, TerminateEndsAToolsWholeSession) {
  ScratchFolder scratch;
  // The helper it starts holds the output pipe; ending only the tool would
  // leave the pipe open.
  platform::SpawnRequest request{"/bin/sh", {"-c", "sleep 600 & wait"}, scratch.path()};
  request.capture_output = true;
  request.new_session = true;
  auto child = platform::system_processes().spawn(request);
  ASSERT_TRUE(child) << child.error();
  auto pipes = (*child)->take_output_pipes();
  ASSERT_TRUE((*child)->terminate(1));
  EXPECT_EQ(await_exit(**child), 1);
  // This returns only when the helper is gone as well. If it survived, the read would block for up
  // to the ten minutes of its sleep instead of failing at once.
  EXPECT_EQ(drain(pipes.output), "");
}

TEST(FindProgramOnPath, SearchesOnlyAbsoluteFoldersForExecutableFiles) {
  ScratchFolder scratch;
  test_support::write_file(scratch / "a" / "tool", "#!/bin/sh\n", false);
  test_support::write_file(scratch / "b" / "tool", "#!/bin/sh\n", true);
  std::filesystem::create_directories(scratch / "c" / "tool");
  const std::string a = (scratch / "a").string(), b = (scratch / "b").string(),
                    c = (scratch / "c").string();
  // The search passes over a, whose file is not executable, and c, where "tool" is a folder,
  // before it reaches b.
  EXPECT_EQ(platform::find_program_on_path("tool", a + ":" + c + ":" + b), scratch / "b" / "tool");
  EXPECT_EQ(platform::find_program_on_path("tool", a + "::" + c), std::nullopt);
  EXPECT_EQ(platform::find_program_on_path("tool", ""), std::nullopt);
  // Joined to a, this name would lead to the executable file in b, so the empty result shows that
  // a name with a slash is not simply appended.
  EXPECT_EQ(platform::find_program_on_path("../b/tool", a), std::nullopt);
}

TEST(PlayClock, NeverGoesBack) {
  const auto& clock = platform::play_clock();
  const auto first = clock.monotonic_now();
  // Equal values are allowed, since two calls may fall on the same tick.
  EXPECT_LE(first, clock.monotonic_now());
}

}  // namespace
