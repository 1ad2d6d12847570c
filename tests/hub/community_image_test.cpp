/*
 * Checks how a local image file becomes a data URL, using files written to a scratch folder and
 * passed to hub::load_community_image. Some inputs break two rules at once, so the error text
 * shows which check runs first. The picker test puts a scripted dialog in front of the same
 * loading step, where the dialog's answer leads to null, a refusal or a loaded image.
 */
#include "hub/community_image.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/image_fixtures.hpp"
#include "support/launch_fixtures.hpp"
#include "text/base64.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::png_header_only;

class CommunityImageTest : public ::testing::Test {
 protected:
  // Kept apart from load because the picker test needs the path itself, to give it as the dialog's
  // answer.
  fs::path file(const std::string& name, const std::string& bytes) {
    const auto path = scratch / name;
    test_support::write_file(path, bytes);
    return path;
  }
  Result<std::string> load(const std::string& name, const std::string& bytes) {
    return hub::load_community_image(file(name, bytes));
  }
  test_support::ScratchFolder scratch;
};

TEST_F(CommunityImageTest, NamesTheSubtypeFromTheContentNotTheFileName) {
  const std::string jpeg = test_support::jpeg_of(8, 8);
  const std::string png = png_header_only(3, 2);
  const std::string webp = test_support::webp_of(4, 4);
  struct Case {
    const char* name;
    std::string bytes;
    const char* prefix;
  };
  // The names contradict the bytes on purpose: JPEG data in a .png file must still be called
  // image/jpeg, and a name without an extension works too.
  const Case cases[] = {{"photo.png", jpeg, "data:image/jpeg;base64,"},
                        {"drawing.webp", png, "data:image/png;base64,"},
                        {"noname", webp, "data:image/webp;base64,"}};
  for (const auto& c : cases) {
    const auto url = load(c.name, c.bytes);
    ASSERT_TRUE(url) << c.name << ": " << url.error();
    // The base64 part covers the file's exact bytes, so the image is passed on unchanged and not
    // encoded again.
    EXPECT_EQ(*url, c.prefix + text::base64(c.bytes)) << c.name;
  }
}

TEST_F(CommunityImageTest, RefusesBySizeFormatHeaderAndPixelsInThatOrder) {
  // 4,000 × 4,000 is 16,000,000 pixels, exactly the limit.
  const std::string png = png_header_only(4000, 4000);
  // Zero bytes after the header change the file size but not the dimensions. The size asked for
  // must not be below png.size(), or the unsigned subtraction would wrap round.
  auto padded = [&](std::size_t size) { return png + std::string(size - png.size(), '\0'); };
  struct Case {
    const char* name;
    std::string bytes;
    const char* failure;  // nullptr: accepted
  };
  // 1 MB means 1,048,576 bytes here, and the limit itself is accepted. "over.gif" has 6 +
  // 1,048,571 = 1,048,577 bytes and is also the wrong format; getting the size text proves that
  // size is checked first. The first 20 bytes of a PNG include the width but not the height, so
  // "cut.png" is recognised but cannot be decoded. 4,001 × 4,000 is 16,004,000 pixels, just too
  // many.
  const Case cases[] = {
      {"empty.png", "", "Choose an image up to 1 MB."},
      {"exact.png", padded(1'048'576), nullptr},
      {"over.png", padded(1'048'577), "Choose an image up to 1 MB."},
      {"over.gif", "GIF89a" + std::string(1'048'571, '\0'), "Choose an image up to 1 MB."},
      {"anim.gif", "GIF89a\x01\0\x01\0", "Choose a static PNG, JPEG or WebP image."},
      {"old.gif", "GIF87a\x01\0\x01\0", "Choose a static PNG, JPEG or WebP image."},
      {"notes.jpg", "just some text", "Choose a static PNG, JPEG or WebP image."},
      {"cut.png", png.substr(0, 20), "This image could not be decoded."},
      {"cut.jpg", "\xff\xd8\xff\xe0 broken", "This image could not be decoded."},
      {"square.png", png, nullptr},
      {"wide.png", png_header_only(4001, 4000), "Choose an image up to 16 megapixels."},
  };
  for (const auto& c : cases) {
    const auto url = load(c.name, c.bytes);
    if (!c.failure) {
      EXPECT_TRUE(url) << c.name << ": " << url.error();
      continue;
    }
    ASSERT_FALSE(url) << c.name;
    EXPECT_EQ(url.error(), c.failure) << c.name;
  }
}

TEST_F(CommunityImageTest, OnlyARegularFileIsRead) {
  const auto fifo = scratch / "pipe.png";
  // Opening a pipe for reading normally blocks until a writer appears, and no writer exists here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(scratch / "folder.png");
  // The names end in .png, so the extension cannot be the reason for the refusal. Reading
  // /dev/zero would not come to an end.
  for (const auto& path : {fifo, scratch / "folder.png", scratch / "missing.png",
                           fs::path("/dev/zero")}) {
    const auto url = hub::load_community_image(path);  // returns at once, nothing waits on a writer
    ASSERT_FALSE(url) << path;
    EXPECT_EQ(url.error(), "Image unavailable.") << path;
  }
}

// Gives the same prepared answer at every call and keeps what it was asked, so the texts and
// filters can be checked afterwards. No answer stands for a cancelled dialog.
class AnsweringDialogs : public platform::Dialogs {
 public:
  explicit AnsweringDialogs(std::optional<fs::path> answer) : answer_(std::move(answer)) {}
  std::optional<fs::path> show(platform::DialogKind kind,
                               const platform::DialogOptions& options) override {
    kinds.push_back(kind);
    seen.push_back(options);
    return answer_;
  }
  std::vector<platform::DialogKind> kinds;
  std::vector<platform::DialogOptions> seen;

 private:
  std::optional<fs::path> answer_;
};

TEST_F(CommunityImageTest, ThePickersAskWithTheirTextsAndRefuseAnythingButALocalPath) {
  const auto chosen = file("me.png", png_header_only(2, 2));
  struct Case {
    std::optional<fs::path> answer;
    std::string outcome;
  };
  // Cancelling is a success without a value, not a failure. A remote address and a relative path
  // get the same refusal, while "gone.png" passes as a local path and fails on loading.
  const Case cases[] = {
      {std::nullopt, "null"},
      {chosen, "data:image/png;base64," + text::base64(png_header_only(2, 2))},
      {fs::path("sftp://host/me.png"), "fails: Choose a local image."},
      {fs::path("me.png"), "fails: Choose a local image."},
      {scratch / "gone.png", "fails: Image unavailable."},
  };
  for (const auto& c : cases) {
    for (const auto* picker : {&hub::CREATOR_IMAGE_PICKER, &hub::PROFILE_AVATAR_PICKER}) {
      AnsweringDialogs dialogs(c.answer);
      commands::Application app({.dialogs = &dialogs});
      const auto got = hub::choose_community_image(app, *picker);
      // There are two levels to unpack: the result may be an error, and a success may hold no
      // image.
      const std::string outcome = !got ? "fails: " + got.error() : got->value_or("null");
      EXPECT_EQ(outcome, c.outcome) << (c.answer ? c.answer->string() : "cancelled");
      // Asserted, because the checks below index the first element.
      ASSERT_EQ(dialogs.seen.size(), 1u);
      EXPECT_EQ(dialogs.kinds[0], platform::DialogKind::open_file);
      EXPECT_EQ(dialogs.seen[0].title, picker->title);
      ASSERT_EQ(dialogs.seen[0].filters.size(), 1u);
      EXPECT_EQ(dialogs.seen[0].filters[0].name, picker->filter_name);
      EXPECT_EQ(dialogs.seen[0].filters[0].extensions,
                (std::vector<std::string>{"png", "jpg", "jpeg", "webp"}));
    }
  }
  // The loop compares the dialog with the picker's own fields, which would pass with any wording.
  // The wording itself is fixed here.
  EXPECT_EQ(hub::CREATOR_IMAGE_PICKER.title, "Choose storefront logo or banner (up to 1 MB)");
  EXPECT_EQ(hub::CREATOR_IMAGE_PICKER.filter_name, "Storefront image");
  EXPECT_EQ(hub::PROFILE_AVATAR_PICKER.title, "Choose profile avatar (up to 1 MB)");
  EXPECT_EQ(hub::PROFILE_AVATAR_PICKER.filter_name, "Avatar");
}

}  // namespace
