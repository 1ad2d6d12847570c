#include "documents/document_store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/forwarding_file_system.hpp"
#include "support/launch_fixtures.hpp"
#include "support/save_loop_document.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// The read cap of the notes these tests save; far above what they hold.
constexpr std::uint64_t CAP = 1 << 20;
using test_support::write_file;

struct Note {
  std::uint32_t version = 1;
  std::string text;
  fs::path where;
};

}  // namespace

template <>
struct json::Record<Note> {
  static constexpr std::string_view name = "Note";
  static constexpr auto fields =
      std::make_tuple(json::required("version", &Note::version),
                      json::defaulted("text", &Note::text), json::defaulted("where", &Note::where));
};

namespace {

Note note(std::uint32_t version, std::string text = {}) {
  Note n;
  n.version = version;
  n.text = std::move(text);
  return n;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A JSON text of exactly `size` bytes (the value, then spaces).
std::string note_text_of_size(std::size_t size) {
  std::string text = R"({"version":1,"text":"x"})";
  text.resize(size, ' ');
  return text;
}

TEST(LoadLocalDocument, AcceptsExactlyTheLimitAndRefusesOneByteMore) {
  ScratchFolder dir;
  for (std::uint64_t limit : {64u, 4000000u}) {
    write_file(dir / "at.json", note_text_of_size(limit));
    auto at = documents::load_local_document<Note>(dir / "at.json", limit);
    ASSERT_TRUE(at) << at.error();
    EXPECT_EQ(at->text, "x");
    write_file(dir / "over.json", note_text_of_size(limit + 1));
    auto over = documents::load_local_document<Note>(dir / "over.json", limit);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "The local data file exceeds its size limit.");
  }
}

TEST(LoadLocalDocument, RefusesLinksFoldersAndOtherEntriesWithoutFollowingThem) {
  ScratchFolder dir;
  write_file(dir / "real.json", R"({"version":1})");
  fs::create_symlink(dir / "real.json", dir / "link.json");
  fs::create_symlink(dir / "nowhere.json", dir / "dangling.json");
  fs::create_directory(dir / "folder.json");
  fs::create_directory_symlink(dir / "folder.json", dir / "folder-link.json");
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  for (const char* name :
       {"link.json", "dangling.json", "folder.json", "folder-link.json", "pipe.json"}) {
    auto r = documents::load_local_document<Note>(dir / name, 1 << 20);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), "The local data file exceeds its size limit.") << name;
  }
  EXPECT_TRUE(documents::load_local_document<Note>(dir / "real.json", 1 << 20));
}

TEST(LoadLocalDocument, FailureTexts) {
  ScratchFolder dir;
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"", "Local data could not be read. Keep a copy before repairing it."},
      {R"({"version":1} {})", "Local data could not be read. Keep a copy before repairing it."},
      {"\xEF\xBB\xBF{\"version\":1}",
       "Local data could not be read. Keep a copy before repairing it."},
      {R"({"text":"no version"})",
       "Local data could not be read. Keep a copy before repairing it."},
      {R"({"version":1,"version":1})",
       "Local data could not be read. Keep a copy before repairing it."},
      {R"(["one"])", "Local data could not be read. Keep a copy before repairing it."},
  };
  for (const auto& c : cases) {
    write_file(dir / "doc.json", c.bytes);
    auto r = documents::load_local_document<Note>(dir / "doc.json", 1024);
    ASSERT_FALSE(r) << c.bytes;
    EXPECT_EQ(r.error(), c.error) << c.bytes;
  }
  auto gone = documents::load_local_document<Note>(dir / "missing.json", 1024);
  EXPECT_EQ(gone.error(), "The local data file is unavailable.");
  auto through_file = documents::load_local_document<Note>(dir / "doc.json" / "x.json", 1024);
  EXPECT_EQ(through_file.error(), "The local data file is unavailable.");
  if (::geteuid() != 0) {  // root reads whatever the mode says
    write_file(dir / "locked.json", R"({"version":1})");
    fs::permissions(dir / "locked.json", fs::perms::none);
    auto locked = documents::load_local_document<Note>(dir / "locked.json", 1024);
    EXPECT_EQ(locked.error(), "Could not read local data.");
  }
}

TEST(TemporaryPath, ReplacesTheExtensionWithJsonTmp) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/preferences-v1.json", "/d/preferences-v1.json.tmp"},
      {"/d/my-library.txt", "/d/my-library.json.tmp"},
      {"/d/backup.tar.gz", "/d/backup.tar.json.tmp"},
      {"/d/backup", "/d/backup.json.tmp"},
      {"/d/.hidden", "/d/.hidden.json.tmp"},
      {"/d.x/plain", "/d.x/plain.json.tmp"},
  };
  for (const auto& [target, tmp] : cases) EXPECT_EQ(documents::temporary_path(target), tmp);
}

TEST(SaveLocalDocument, WritesPrettyTextAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const fs::path target = dir / "notes-v1.json";
  Note note{1, "caf\xC3\xA9\t/", "/games/a"};
  ASSERT_TRUE(documents::save_local_document(target, note, CAP));
  EXPECT_EQ(read_all(target),
            "{\n  \"version\": 1,\n  \"text\": \"caf\xC3\xA9\\t/\",\n  \"where\": \"/games/a\"\n}");
  EXPECT_FALSE(fs::exists(dir / "notes-v1.json.tmp"));
  auto back = documents::load_local_document<Note>(target, 1024);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, note.text);

  // A chosen backup name with another extension, and one without any.
  for (const char* name : {"export.txt", "export"}) {
    ASSERT_TRUE(documents::save_local_document(dir / name, note, CAP));
    EXPECT_TRUE(fs::is_regular_file(dir / name));
    EXPECT_FALSE(fs::exists(dir / "export.json.tmp"));
  }
}

TEST(SaveLocalDocument, RecreatesADeletedFolderChain) {
  ScratchFolder dir;
  const fs::path target = dir / "data" / "deep" / "er" / "doc-v1.json";
  ASSERT_TRUE(documents::save_local_document(target, Note{}, CAP));
  fs::remove_all(dir / "data");
  ASSERT_TRUE(documents::save_local_document(target, note(2), CAP));
  EXPECT_EQ(documents::load_local_document<Note>(target, 1024)->version, 2u);
}

TEST(SaveLocalDocument, FailureTextsOfTheSteps) {
  ScratchFolder dir;
  write_file(dir / "a-file", "x");
  EXPECT_EQ(documents::save_local_document(fs::path("doc-v1.json"), Note{}, CAP).error(),
            "Invalid local data folder.");
  EXPECT_EQ(documents::save_local_document(fs::path("/"), Note{}, CAP).error(),
            "Invalid local data folder.");
  EXPECT_EQ(
      documents::save_local_document(dir / "a-file" / "sub" / "doc-v1.json", Note{}, CAP).error(),
      "The local data folder is not writable.");

  // A path that is no Unicode text cannot be encoded; the old file stays.
  const fs::path target = dir / "doc-v1.json";
  ASSERT_TRUE(documents::save_local_document(target, note(1, "old"), CAP));
  const std::string old_text = read_all(target);
  EXPECT_EQ(
      documents::save_local_document(target, Note{1, "new", fs::path("/games/\xFF")}, CAP).error(),
      "Could not encode local data.");
  EXPECT_EQ(read_all(target), old_text);
  EXPECT_FALSE(fs::exists(dir / "doc-v1.json.tmp"));

  // A temporary file that cannot be opened: a folder holding something
  // stands at its name, and is named.
  write_file(dir / "doc-v1.json.tmp" / "inside", "untouched");
  EXPECT_EQ(documents::save_local_document(target, note(1, "new"), CAP).error(),
            "Could not save local data. Something is in the way at " +
                (dir / "doc-v1.json.tmp").string() + "; move it elsewhere.");
  EXPECT_EQ(read_all(dir / "doc-v1.json.tmp" / "inside"), "untouched");
  EXPECT_EQ(read_all(target), old_text);
  fs::remove_all(dir / "doc-v1.json.tmp");

  // A folder in the target's place cannot be replaced.
  fs::create_directories(dir / "taken-v1.json" / "inside");
  EXPECT_EQ(documents::save_local_document(dir / "taken-v1.json", Note{}, CAP).error(),
            "Could not replace the local data file.");
}

// What stands at a data folder document's temporary name is cleared before
// the save, never written through, followed or waited for: a FIFO, a link
// (itself; what it leads to stays), an empty folder, a file another name
// shares (only this name goes; the other keeps its bytes). A folder that
// holds anything stays and fails the save with the store's text naming it,
// the target and what the folder holds untouched. Beside a file the user
// chose, nothing at the name is the store's to clear, and what blocks the
// save is named the same way.
TEST(SaveLocalDocument, WhatStandsAtTheTemporaryName) {
  enum class Planted {
    fifo,
    fifo_with_reader,
    symbolic_link,
    folder_link,
    empty_folder,
    hard_link,
    full_folder
  };
  struct Case {
    Planted planted;
    bool cleared;
  };
  const Case cases[] = {{Planted::fifo, true},          {Planted::fifo_with_reader, true},
                        {Planted::symbolic_link, true}, {Planted::folder_link, true},
                        {Planted::empty_folder, true},  {Planted::hard_link, true},
                        {Planted::full_folder, false}};
  struct Target {
    std::string_view name;
    documents::TemporaryName whose;
  };
  const Target targets[] = {{"preferences-v1.json", documents::TemporaryName::own},
                            {"library-v1.json", documents::TemporaryName::own},
                            {"downloads-v1.json", documents::TemporaryName::own},
                            {"automatic-progress-v1.json", documents::TemporaryName::own},
                            {"releases-v1.json", documents::TemporaryName::own},
                            {"public-charts-v1.json", documents::TemporaryName::own},
                            {"notifications-v1.json", documents::TemporaryName::own},
                            {"backup.dorvo", documents::TemporaryName::users}};
  auto& local = platform::local_file_system();
  for (const Target& t : targets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(t.name) + " / " + std::to_string(static_cast<int>(c.planted)));
      ScratchFolder dir;
      const fs::path target = dir / t.name;
      ASSERT_TRUE(documents::save_local_document(target, note(1, "old"), CAP, local, t.whose));
      const std::string old_text = read_all(target);
      const fs::path tmp = documents::temporary_path(target);
      const fs::path outside = dir / "outside";
      write_file(outside, "untouched");
      fs::create_directory(dir / "outside-folder");
      int reader = -1;
      switch (c.planted) {
        case Planted::fifo_with_reader:
        case Planted::fifo:
          ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);
          if (c.planted == Planted::fifo_with_reader)
            reader = ::open(tmp.c_str(), O_RDONLY | O_NONBLOCK);
          break;
        case Planted::symbolic_link:
          fs::create_symlink(outside, tmp);
          break;
        case Planted::folder_link:
          fs::create_directory_symlink(dir / "outside-folder", tmp);
          break;
        case Planted::empty_folder:
          fs::create_directory(tmp);
          break;
        case Planted::hard_link:
          fs::create_hard_link(outside, tmp);
          break;
        case Planted::full_folder:
          fs::create_directory(tmp);
          write_file(tmp / "inside", "kept");
          break;
      }
      const bool saves = c.cleared && t.whose == documents::TemporaryName::own;
      const auto saved =
          documents::save_local_document(target, note(1, "new"), CAP, local, t.whose);
      if (saves) {
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(documents::load_local_document<Note>(target, 1024)->text, "new");
        EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
      } else {
        EXPECT_EQ(saved.error(), "Could not save local data. Something is in the way at " +
                                     tmp.string() + "; move it elsewhere.");
        EXPECT_EQ(read_all(target), old_text);
        EXPECT_TRUE(fs::exists(fs::symlink_status(tmp)));
      }
      EXPECT_EQ(read_all(outside), "untouched");
      EXPECT_TRUE(fs::is_empty(dir / "outside-folder"));
      if (c.planted == Planted::full_folder) {
        EXPECT_EQ(read_all(tmp / "inside"), "kept");
      }
      if (reader >= 0) {
        char byte;
        EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing was written into the pipe
        ::close(reader);
      }
      // Once the name is free again the next save goes through.
      fs::remove_all(tmp);
      ASSERT_TRUE(documents::save_local_document(target, note(1, "newer"), CAP, local, t.whose));
      EXPECT_EQ(documents::load_local_document<Note>(target, 1024)->text, "newer");
    }
  }
}

// The real file system, except for the steps a test makes fail.
class FailingFileSystem final : public test_support::ForwardingFileSystem {
 public:
  bool fail_write = false;
  bool fail_replace = false;
  bool fail_open = false;  // as the real one fails when the file there cannot be emptied

  std::expected<void, platform::WriteFailure> write_file_synced(const fs::path& p,
                                                                std::string_view bytes) override {
    if (fail_open) return std::unexpected(platform::WriteFailure::open);
    if (fail_write) {
      (void)real().write_file_synced(p, bytes.substr(0, bytes.size() / 2));
      return std::unexpected(platform::WriteFailure::write);
    }
    return real().write_file_synced(p, bytes);
  }
  bool replace(const fs::path& from, const fs::path& to) override {
    return !fail_replace && real().replace(from, to);
  }
};

// A failed write or move keeps the old file and takes its temporary file
// away: a partial text must not hold the disk's space after the save.
TEST(SaveLocalDocument, AFailedWriteOrMoveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const fs::path target = dir / "doc-v1.json";
  ASSERT_TRUE(documents::save_local_document(target, note(1, "old"), CAP));
  const std::string old_text = read_all(target);

  FailingFileSystem failing;
  failing.fail_replace = true;
  EXPECT_EQ(documents::save_local_document(target, note(1, "new"), CAP, failing).error(),
            "Could not replace the local data file.");
  EXPECT_EQ(read_all(target), old_text);
  EXPECT_FALSE(fs::exists(dir / "doc-v1.json.tmp"));

  failing.fail_replace = false;
  failing.fail_write = true;
  EXPECT_EQ(documents::save_local_document(target, note(1, "newer"), CAP, failing).error(),
            "Could not flush local data.");
  EXPECT_EQ(read_all(target), old_text);
  EXPECT_FALSE(fs::exists(dir / "doc-v1.json.tmp"));

  ASSERT_TRUE(documents::save_local_document(target, note(1, "x"), CAP));
  EXPECT_EQ(documents::load_local_document<Note>(target, 1024)->text, "x");
  EXPECT_FALSE(fs::exists(dir / "doc-v1.json.tmp"));
}

// A regular file of one name at the temporary name that cannot be opened or
// emptied (its truncation failed) is the launcher's own beside the data
// folder's documents: the save fails as a save, and nothing is in the way.
// Beside a file the user chose it is the user's, and named.
TEST(SaveLocalDocument, AnOwnTemporaryFileThatCannotBeEmptiedFailsAsASave) {
  const struct {
    std::string_view name;
    documents::TemporaryName whose;
    bool named;
  } cases[] = {{"doc-v1.json", documents::TemporaryName::own, false},
               {"backup.dorvo", documents::TemporaryName::users, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const fs::path target = dir / c.name;
    ASSERT_TRUE(documents::save_local_document(target, note(1, "old"), CAP));
    const std::string old_text = read_all(target);
    const fs::path tmp = documents::temporary_path(target);
    write_file(tmp, "left by a killed save");
    FailingFileSystem failing;
    failing.fail_open = true;
    const std::string in_the_way =
        " Something is in the way at " + tmp.string() + "; move it elsewhere.";
    EXPECT_EQ(documents::save_local_document(target, note(1, "new"), CAP, failing, c.whose).error(),
              "Could not save local data." + (c.named ? in_the_way : ""));
    EXPECT_EQ(read_all(target), old_text);
  }
}

// A text whose making throws after part of it was written takes its
// temporary file away as a failed write does: beside the data folder's
// documents and beside a file the user chose alike.
TEST(SaveLocalDocument, ATextWhoseMakingThrowsKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const platform::ByteProducer throwing = [](const platform::ByteSink& sink) -> bool {
    if (!sink(std::string(200 * 1024, ' ') + "{\"version\":")) return false;
    throw std::runtime_error("the text could not be made");
  };
  struct Case {
    const char* target;
    const char* temporary;
    documents::TemporaryName whose;
  };
  for (const Case& c : {Case{"doc-v1.json", "doc-v1.json.tmp", documents::TemporaryName::own},
                        Case{"chosen.txt", "chosen.json.tmp", documents::TemporaryName::users}}) {
    SCOPED_TRACE(c.target);
    ScratchFolder dir;
    const fs::path target = dir / c.target;
    ASSERT_TRUE(documents::save_local_document(target, note(1, "old"), CAP,
                                               platform::local_file_system(), c.whose));
    const std::string old_text = read_all(target);
    EXPECT_THROW((void)documents::save_document_streamed(target, throwing, CAP,
                                                         platform::local_file_system(), c.whose),
                 std::runtime_error);
    EXPECT_EQ(read_all(target), old_text);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.temporary)));
  }
}

// A save is measured against the cap its document is read with: a text of
// exactly the cap is stored and reads back; one byte more is refused with
// the read's own text, and the old file stays with no temporary file
// beside it, whichever way the text is made and whatever file system.
TEST(SaveLocalDocument, ATextOverTheReadCapIsNeverStored) {
  ScratchFolder dir;
  const fs::path target = dir / "doc-v1.json";
  const Note big = note(1, std::string(5000, 'n'));
  const std::uint64_t size = json::write_text(big, json::Form::pretty)->size();
  test_support::ForwardingFileSystem forwarding;
  platform::FileSystem* systems[] = {&platform::local_file_system(), &forwarding};
  for (platform::FileSystem* files : systems) {
    ASSERT_TRUE(documents::save_local_document(target, note(1, "old"), CAP, *files));
    const std::string old_text = read_all(target);
    EXPECT_EQ(documents::save_local_document(target, big, size - 1, *files).error(),
              "The local data file exceeds its size limit.");
    EXPECT_EQ(
        documents::save_document_text(target, std::string(size, ' '), size - 1, *files).error(),
        "The local data file exceeds its size limit.");
    EXPECT_EQ(read_all(target), old_text);
    EXPECT_FALSE(fs::exists(dir / "doc-v1.json.tmp"));

    ASSERT_TRUE(documents::save_local_document(target, big, size, *files));
    auto back = documents::load_local_document<Note>(target, size);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->text, big.text);
  }
}

// Start-up clears the documents' temporary names of what killed saves or
// stray hands left: a file, a link as itself (what it leads to stays), an
// empty folder, a FIFO. A folder that holds anything stays, its entries
// untouched, and is named; other names and the documents stay.
TEST(RemoveLeftoverTemporaryFiles, ClearsTheDocumentsTemporaryNamesAndNamesWhatStays) {
  ScratchFolder dir;
  const fs::path a = dir / "a-v1.json", b = dir / "b-v1.json", c = dir / "c-v1.json",
                 d = dir / "d-v1.json", e = dir / "e-v1.json", f = dir / "f-v1.json",
                 g = dir / "g-v1.json";
  write_file(a, "{}");
  write_file(dir / "a-v1.json.tmp", "partial");
  write_file(dir / "outside", "kept");
  fs::create_symlink(dir / "outside", dir / "b-v1.json.tmp");
  fs::create_directory(dir / "c-v1.json.tmp");
  ASSERT_EQ(::mkfifo((dir / "d-v1.json.tmp").c_str(), 0600), 0);
  write_file(dir / "f-v1.json.tmp" / "inside", "kept");
  fs::create_hard_link(dir / "outside", dir / "g-v1.json.tmp");
  write_file(dir / "other.json.tmp", "not a document's");

  const auto swept = documents::remove_leftover_temporary_files({a, b, c, d, e, f, g});
  EXPECT_EQ(swept.removed, (std::vector<fs::path>{dir / "a-v1.json.tmp", dir / "b-v1.json.tmp",
                                                  dir / "c-v1.json.tmp", dir / "d-v1.json.tmp",
                                                  dir / "g-v1.json.tmp"}));
  EXPECT_EQ(swept.in_the_way, (std::vector<fs::path>{dir / "f-v1.json.tmp"}));
  for (const char* name :
       {"a-v1.json.tmp", "b-v1.json.tmp", "c-v1.json.tmp", "d-v1.json.tmp", "g-v1.json.tmp"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
  EXPECT_EQ(read_all(dir / "outside"), "kept");
  EXPECT_EQ(read_all(a), "{}");
  EXPECT_EQ(read_all(dir / "f-v1.json.tmp" / "inside"), "kept");
  EXPECT_TRUE(fs::exists(dir / "other.json.tmp"));

  EXPECT_EQ(documents::in_the_way_warning({"/d/f-v1.json.tmp"}),
            "Could not save local data. Something is in the way at /d/f-v1.json.tmp; move it "
            "elsewhere.");
  EXPECT_EQ(documents::in_the_way_warning({"/d/f-v1.json.tmp", "/d/g-v1.json.tmp"}),
            "Could not save local data. Something is in the way at /d/f-v1.json.tmp and at "
            "/d/g-v1.json.tmp; move them elsewhere.");
}

TEST(SaveDocumentText, SharesTheStepsForTextsWrittenElsewhere) {
  ScratchFolder dir;
  ASSERT_TRUE(documents::save_document_text(dir / "sub" / "raw.json", "{\"a\":1}", CAP));
  EXPECT_EQ(read_all(dir / "sub" / "raw.json"), "{\"a\":1}");
  EXPECT_EQ(documents::save_document_text("raw.json", "{}", CAP).error(),
            "Invalid local data folder.");
}

// A child process saves in a loop and is killed at a random moment; the file
// must then hold one whole version, never older than the last save the
// child reported as done.
TEST(SaveLocalDocument, AKillAtAnyMomentLeavesAWholeDocument) {
  ScratchFolder dir;
  const fs::path target = dir / "loop-v1.json";
  std::string program = std::string(DORVO_TEST_PROGRAMS_DIR) + "/save_loop";
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 30; ++round) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string target_arg = target.string();
    char* argv[] = {program.data(), target_arg.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Let it report a few saves, then kill it somewhere inside a later one.
    const int saves_to_wait = static_cast<int>(random() % 4);
    std::uint64_t reported = 0;
    std::string pending;
    for (int seen = 0; seen < saves_to_wait;) {
      char buf[64];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      ASSERT_GT(n, 0) << "the save loop stopped";
      pending.append(buf, static_cast<std::size_t>(n));
      for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; ++seen) {
        reported = std::stoull(pending.substr(0, nl));
        pending.erase(0, nl + 1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself";

    if (!fs::exists(target)) {
      EXPECT_EQ(reported, 0u) << "a reported save is gone";
      continue;
    }
    auto doc = documents::load_local_document<test_support::SaveLoopDocument>(target, 1 << 24);
    ASSERT_TRUE(doc) << doc.error() << " in round " << round;
    EXPECT_GE(doc->version, reported);
    EXPECT_EQ(doc->payload, test_support::save_loop_payload(doc->version));
  }
}

}  // namespace
