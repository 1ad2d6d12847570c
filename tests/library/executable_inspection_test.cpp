/*
 * Exercises the checks a picked path goes through: name, type, size and headers of an executable,
 * its digest, links, folders, and whether a path lies on a network share. inspect_executable
 * follows links, refuses by size before it reads headers, and returns the final path, the kind and
 * the digest. Programs are made with pe_bytes, which takes the offset of the PE signature and, if
 * given, the length of the file. The share rules are tested on plain numbers and mount text, so no
 * network mount is needed.
 */
#include "library/executable_inspection.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "library/network_share.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using library::ExecutableKind;
using test_support::pe_bytes;
using test_support::ScratchFolder;
using test_support::write_file;

// The well-known SHA-256 of empty input, written out so that the expected value does not come from
// the code under test.
constexpr const char* EMPTY_SHA256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// One picked file and the answer expected for it. The kind is compared only for accepted files, so
// rows with an error leave it at its default.
struct FileCase {
  const char* name;   // file name in the scratch folder
  std::string bytes;  // written unless `folder`
  bool executable;    // run bits
  const char* error;  // nullptr: accepted
  ExecutableKind kind = ExecutableKind::windows_pe;
};

TEST(InspectExecutable, ChecksNameTypeAndHeaders) {
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape. Sixty filler bytes bring the file to 64.
  const std::string elf = std::string(
                              "\x7f"
                              "ELF",
                              4) +
                          std::string(60, '\2');
  const std::string not_exe = "Choose a Windows .exe file.";
  const std::string not_windows = "This is not a Windows executable.";
  const std::string bad_header = "Invalid executable header.";
  const std::string not_pe = "This is not a Windows PE executable.";
  std::string wrong_signature = pe_bytes(64);
  // The four signature bytes start at offset 64, so byte 65 is the E of PE. In the same way byte
  // 1, changed below, is the Z of MZ.
  wrong_signature[65] = 'X';
  std::string no_mz = pe_bytes(64);
  no_mz[1] = 'X';
  // Most limits are tested from both sides. A DOS header takes 64 bytes, so 63 are too few. A
  // signature at offset 64 ends at byte 68, so a file of 67 bytes is refused and one of 68
  // accepted. The offset may be 1'048'576 but not one more. An offset of 0 is within range and
  // fails only at the signature. Without the .exe ending a file needs both its run bit and a
  // native start, ELF or #!.
  const FileCase cases[] = {
      {"game.exe", pe_bytes(64), false, nullptr},
      {"GAME.EXE", pe_bytes(64), false, nullptr},
      {"game.Exe", pe_bytes(64), false, nullptr},
      {"game.exe.lnk", pe_bytes(64), false, not_exe.c_str()},
      {"start.bat", "@echo off\r\n", true, not_exe.c_str()},
      {"game.ex", pe_bytes(64), false, not_exe.c_str()},
      {"game.exee", pe_bytes(64), false, not_exe.c_str()},
      {"noextension", pe_bytes(64), true, not_exe.c_str()},
      {"native-elf", elf, true, nullptr, ExecutableKind::native},
      {"elf-without-run-bit", elf, false, not_exe.c_str()},
      {"start.sh", "#!/bin/sh\nexec true\n", true, nullptr, ExecutableKind::native},
      {"script-without-run-bit", "#!/bin/sh\n", false, not_exe.c_str()},
      {"script-without-shebang", "exec true\n", true, not_exe.c_str()},
      {"empty.exe", "", false, not_windows.c_str()},
      {"short.exe", pe_bytes(64, 63), false, not_windows.c_str()},
      {"no-mz.exe", no_mz, false, not_windows.c_str()},
      {"offset-at-limit.exe", pe_bytes(1'048'576), false, nullptr},
      {"offset-over-limit.exe", pe_bytes(1'048'577), false, bad_header.c_str()},
      {"signature-past-end.exe", pe_bytes(64, 67), false, bad_header.c_str()},
      {"signature-ends-at-end.exe", pe_bytes(64, 68), false, nullptr},
      {"offset-inside-dos-header.exe", pe_bytes(0), false, not_pe.c_str()},
      {"wrong-signature.exe", wrong_signature, false, not_pe.c_str()},
  };
  ScratchFolder scratch;
  for (const auto& c : cases) {
    const auto path = scratch / c.name;
    write_file(path, c.bytes, c.executable);
    auto inspected = library::inspect_executable(path);
    if (c.error == nullptr) {
      ASSERT_TRUE(inspected) << c.name << ": " << inspected.error();
      EXPECT_EQ(inspected->path, path) << c.name;
      EXPECT_EQ(inspected->kind, c.kind) << c.name;
      EXPECT_EQ(inspected->sha256, library::hash_file_sha256(path).value()) << c.name;
    } else {
      ASSERT_FALSE(inspected) << c.name;
      EXPECT_EQ(inspected.error(), c.error) << c.name;
    }
  }
}

TEST(InspectExecutable, RefusesWhatIsNotARegularFileOfBoundedSize) {
  ScratchFolder scratch;
  const std::string too_big = "Choose a regular executable smaller than 1 GB.";
  EXPECT_EQ(library::inspect_executable(scratch / "missing.exe").error(),
            "The executable cannot be found.");
  fs::create_directories(scratch / "folder.exe");
  EXPECT_EQ(library::inspect_executable(scratch / "folder.exe").error(), too_big);
  // A pipe has to be refused by its type. An ordinary open of a pipe for reading waits until a
  // writer comes, and here none ever does.
  ASSERT_EQ(::mkfifo((scratch / "pipe.exe").c_str(), 0600), 0);
  EXPECT_EQ(library::inspect_executable(scratch / "pipe.exe").error(), too_big);

  // Sparse files: exactly 1 GiB passes the size step (and fails later on its
  // header, so the test does not hash a gigabyte); one byte more does not.
  write_file(scratch / "limit.exe", "XX");
  fs::resize_file(scratch / "limit.exe", library::MAX_EXECUTABLE_BYTES);
  EXPECT_EQ(library::inspect_executable(scratch / "limit.exe").error(),
            "This is not a Windows executable.");
  // The headers are valid, so only the extra byte can be the reason for the refusal.
  write_file(scratch / "over.exe", pe_bytes(64));
  fs::resize_file(scratch / "over.exe", library::MAX_EXECUTABLE_BYTES + 1);
  EXPECT_EQ(library::inspect_executable(scratch / "over.exe").error(), too_big);
}

TEST(InspectExecutable, ResolvesLinksToTheFinalFile) {
  ScratchFolder scratch;
  write_file(scratch / "real" / "Game.exe", pe_bytes(64));
  fs::create_directory_symlink(scratch / "real", scratch / "linked-folder");
  // Two links lie on the way to the file, this one and the folder in its target, and the returned
  // path must contain neither.
  fs::create_symlink(scratch / "linked-folder" / "Game.exe", scratch / "shortcut.exe");
  auto inspected = library::inspect_executable(scratch / "shortcut.exe");
  ASSERT_TRUE(inspected) << inspected.error();
  EXPECT_EQ(inspected->path, scratch / "real" / "Game.exe");
  // A link named .exe to a file that is not named so is still judged by its
  // own name: the name the user picked is what the extension rule reads.
  write_file(scratch / "real" / "game.bin", pe_bytes(64));
  fs::create_symlink(scratch / "real" / "game.bin", scratch / "bin-link.exe");
  // Picked directly, game.bin would be refused for its name; through the link its content is still
  // read and checked.
  EXPECT_TRUE(library::inspect_executable(scratch / "bin-link.exe"));
}

TEST(HashFileSha256, DigestsInLowerCaseAndReportsUnreadableFiles) {
  ScratchFolder scratch;
  write_file(scratch / "empty", "");
  EXPECT_EQ(library::hash_file_sha256(scratch / "empty").value(), EMPTY_SHA256);
  write_file(scratch / "abc", "abc");
  // The expected text is the widely published SHA-256 of "abc".
  EXPECT_EQ(library::hash_file_sha256(scratch / "abc").value(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // More than one read's worth, ending mid-chunk.
  write_file(scratch / "big", std::string(library::HASH_CHUNK_BYTES * 2 + 5, 'a'));
  EXPECT_EQ(library::hash_file_sha256(scratch / "big").value().size(), 64u);
  EXPECT_EQ(library::hash_file_sha256(scratch / "missing").error(), "The file cannot be read.");
  fs::create_directories(scratch / "folder");
  // A folder opens, but has no content to hash.
  EXPECT_EQ(library::hash_file_sha256(scratch / "folder").error(), "The file cannot be read.");
}

// The link sits in the middle of the path and is still resolved. A missing path and a path that is
// a file get different messages.
TEST(CheckLocalFolder, ResolvesAndRefusesWhatIsNoFolder) {
  ScratchFolder scratch;
  fs::create_directories(scratch / "real" / "sub");
  fs::create_directory_symlink(scratch / "real", scratch / "link");
  EXPECT_EQ(library::check_local_folder(scratch / "link" / "sub").value(),
            scratch / "real" / "sub");
  EXPECT_EQ(library::check_local_folder(scratch / "missing").error(),
            "The selected folder is unavailable.");
  write_file(scratch / "file", "x");
  EXPECT_EQ(library::check_local_folder(scratch / "file").error(), "Choose a folder.");
}

// The question is about the entry and not its target: a dangling link is a link, and a path with
// nothing there is simply none, not an error.
TEST(IsLinkPath, SeesTheEntryItself) {
  ScratchFolder scratch;
  write_file(scratch / "file", "x");
  fs::create_symlink(scratch / "file", scratch / "link");
  fs::create_symlink(scratch / "missing", scratch / "dangling");
  EXPECT_FALSE(library::is_link_path(scratch / "file"));
  EXPECT_TRUE(library::is_link_path(scratch / "link"));
  EXPECT_TRUE(library::is_link_path(scratch / "dangling"));
  EXPECT_FALSE(library::is_link_path(scratch / "missing"));
}

// A working folder inside the old version would be left behind by the change, so its relative part
// is put under the new root: v1/bin/x64 becomes v2/bin/x64, and v1 itself becomes v2. Every other
// folder is the user's own choice and stays.
TEST(RetainCustomWorkingFolder, MovesFoldersInsideTheOldRootOnly) {
  ScratchFolder scratch;
  const auto old_root = scratch / "v1";
  const auto new_root = scratch / "v2";
  fs::create_directories(old_root / "bin" / "x64");
  fs::create_directories(scratch / "elsewhere");
  fs::create_directories(new_root);
  using Folder = std::optional<fs::path>;

  EXPECT_EQ(library::retain_custom_working_folder(std::nullopt, old_root, new_root).value(),
            Folder{});
  // Without an old root there is nothing to be inside of, so the folder comes back as it was
  // given.
  EXPECT_EQ(library::retain_custom_working_folder(old_root / "bin", std::nullopt, new_root).value(),
            Folder(old_root / "bin"));
  // Inside: the same relative folder of the new version, created there.
  EXPECT_EQ(
      library::retain_custom_working_folder(old_root / "bin" / "x64", old_root, new_root).value(),
      Folder(new_root / "bin" / "x64"));
  EXPECT_TRUE(fs::is_directory(new_root / "bin" / "x64"));
  EXPECT_EQ(library::retain_custom_working_folder(old_root, old_root, new_root).value(),
            Folder(new_root));
  // Outside, or not resolvable: unchanged.
  EXPECT_EQ(
      library::retain_custom_working_folder(scratch / "elsewhere", old_root, new_root).value(),
      Folder(scratch / "elsewhere"));
  // v10 begins with the same text as v1 but is not inside it; it does not exist either.
  EXPECT_EQ(library::retain_custom_working_folder(scratch / "v10", old_root, new_root).value(),
            Folder(scratch / "v10"));
  // This one lies under the old root by name, but it does not exist and so cannot be resolved.
  EXPECT_EQ(library::retain_custom_working_folder(old_root / "gone", old_root, new_root).value(),
            Folder(old_root / "gone"));
  // The new place cannot be made (a file stands in its way).
  fs::create_directories(old_root / "data");
  write_file(new_root / "data", "not a folder");
  // The folder exists and is inside the old root, so it has to move. When its new place cannot be
  // made, the caller gets an error and not the old folder.
  EXPECT_EQ(library::retain_custom_working_folder(old_root / "data", old_root, new_root).error(),
            "Could not retain the custom working folder in the new version.");
}

// FUSE has one type number for local and remote file systems, so the name decides there: sshfs is
// a share, ntfs-3g is not, and an empty name counts as local.
TEST(NetworkShare, KnowsNetworkFileSystemsByType) {
  struct Case {
    // 0xFF534D42 does not fit a signed 32-bit integer, hence the wider type.
    std::int64_t type;
    const char* fuse;
    bool network;
  };
  const Case cases[] = {
      {0x6969, "", true},              // NFS
      {0xFF534D42, "", true},          // CIFS
      {0xFE534D42, "", true},          // SMB2
      {0x517B, "", true},              // SMB
      {0x65735546, "sshfs", true},     // FUSE: sshfs
      {0x65735546, "ntfs-3g", false},  // FUSE: a local disk
      {0x65735546, "", false},
      {0xEF53, "", false},      // ext4
      {0x01021994, "", false},  // tmpfs
  };
  for (const auto& c : cases) {
    EXPECT_EQ(library::is_network_file_system(c.type, c.fuse), c.network)
        << std::hex << c.type << " " << c.fuse;
  }
}

// Several mounts can contain a path, and the deepest one wins: / holds everything here, yet a path
// below /home/me/remote gets that mount's type. Whole folder names are compared, so remote-not is
// not taken for a part of remote.
TEST(NetworkShare, FindsTheMountOfAPath) {
  // In this format the mount point is the fifth field, and the file system type follows the lone
  // dash. A space in a path is written as \040, its octal code, and has to be turned back before
  // paths are compared.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:40 / /home/me/remote rw,nosuid shared:20 - fuse.sshfs me@host:/ rw\n"
      "41 22 0:41 / /mnt/my\\040share rw shared:21 - cifs //server/share rw\n"
      "42 22 0:42 / /home/me/remote-not rw shared:22 - ext4 /dev/sdb1 rw\n";
  EXPECT_EQ(library::mount_type_for(mountinfo, "/home/me/remote/game/run.exe"), "fuse.sshfs");
  EXPECT_EQ(library::mount_type_for(mountinfo, "/home/me/remote"), "fuse.sshfs");
  EXPECT_EQ(library::mount_type_for(mountinfo, "/home/me/remote-not/x"), "ext4");
  EXPECT_EQ(library::mount_type_for(mountinfo, "/home/me/other"), "ext4");
  EXPECT_EQ(library::mount_type_for(mountinfo, "/mnt/my share/game.exe"), "cifs");
  // With no mounts listed there is no type to give, which is not the same as a local type.
  EXPECT_EQ(library::mount_type_for("", "/x"), std::nullopt);
  // A local scratch folder is no share.
  ScratchFolder scratch;
  // This asks about a real path, so the test relies on the scratch folder lying on a local file
  // system.
  EXPECT_FALSE(library::is_on_network_share(scratch.path()));
}

}  // namespace
