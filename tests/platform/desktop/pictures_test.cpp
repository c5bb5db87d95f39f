// Where F12's pictures go (the XDG user-dirs convention) and how they are named, without ever
// replacing a file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/desktop/pictures_folder.h"
#include "platform/desktop/screenshot.h"

namespace {

// The lookup holds its own copy of the values, so it may outlive the argument. A missing name
// gives nullopt but a name set to nothing gives an empty string, which lets the tests tell the two
// apart.
EnvironmentLookup environmentOf(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

// A new folder for one test, removed with all it holds at the end of the scope, also when a failed
// ASSERT leaves the test early.
class ScratchFolder {
  public:
    ScratchFolder() {
        // mkdtemp writes the name it chose over the X's, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/pictures-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

TEST(PicturesFolder, UserDirsLines) {
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> folder;
    };
    // The cases also fix that the last of several lines wins, that an escaped quote loses its
    // backslash, and that the final line needs no line break. A malformed value gives no folder at
    // all rather than a guess.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/ann/My \"Shots\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},  // neither absolute nor $HOME/
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picturesDirInUserDirs(c.text, "/home/ann"), c.folder) << c.text;
    }
}

// The variable comes before the user-dirs file and the file before the home folder. The order of
// the steps matters: the fallback to home is checked while the scratch home has no such file yet.
TEST(PicturesFolder, EnvironmentThenUserDirsThenHome) {
    const ScratchFolder scratch;
    const std::filesystem::path home = scratch.path();
    EXPECT_EQ(picturesFolder(environmentOf({{"XDG_PICTURES_DIR", "/x/y"}, {"HOME", home}})),
              "/x/y");
    EXPECT_EQ(picturesFolder(environmentOf({{"HOME", home}})), home);  // no user-dirs file
    // A variable set to nothing counts as unset.
    EXPECT_EQ(picturesFolder(environmentOf({{"XDG_PICTURES_DIR", ""}, {"HOME", home}})), home);
    EXPECT_EQ(picturesFolder(environmentOf({})), std::nullopt);

    std::filesystem::create_directories(home / ".config");
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // next lookup reads it.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pics\"\n";
    EXPECT_EQ(picturesFolder(environmentOf({{"HOME", home}})), home / "Pics");
    // XDG_CONFIG_HOME moves the file; without one there, the home folder.
    EXPECT_EQ(picturesFolder(environmentOf({{"HOME", home}, {"XDG_CONFIG_HOME", home / "c"}})),
              home);
}

TEST(Screenshot, NamedByProgramTimeAndPassNeverReplacingAFile) {
    // tm counts years from 1900 and months from 0, so month 11 is the 12 in the expected names.
    std::tm time = {};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 3;
    // The pass is padded to five digits but never cut: 42 becomes 00042 and 123456 stays whole.
    // The last argument is the attempt, which shows in the name only from 2 on.
    EXPECT_EQ(screenshotName("mazewalk", time, 42, 1), "mazewalk-20261205-090703-00042.png");
    EXPECT_EQ(screenshotName("mazewalk", time, 123456, 3), "mazewalk-20261205-090703-123456-3.png");

    const ScratchFolder scratch;
    // Neither level exists yet, so the first save has to make both.
    const std::filesystem::path folder = scratch.path() / "new" / "folder";
    const std::vector<uint8_t> frame(frameBufferSize, 7);
    const Palette palette = {};
    // Both saves get the same time and pass, so their names collide on purpose.
    const std::time_t now = std::time(nullptr);
    const SavedScreenshot first =
        saveScreenshot("checkerfly", 5, frame.data(), palette, folder, now);
    ASSERT_TRUE(first.failure.empty()) << first.failure;
    // Another file already under the next name stays as it is.
    std::tm local = {};
    localtime_r(&now, &local);
    // The first save took the plain name and this file takes -2, so the second save must move on
    // to -3.
    const std::filesystem::path taken = folder / screenshotName("checkerfly", local, 5, 2);
    std::ofstream(taken) << "keep";
    const SavedScreenshot second =
        saveScreenshot("checkerfly", 5, frame.data(), palette, folder, now);
    ASSERT_TRUE(second.failure.empty()) << second.failure;
    EXPECT_EQ(second.path, folder / screenshotName("checkerfly", local, 5, 3));
    // Still the four bytes of "keep", so the file was not written over. The two pictures have
    // equal sizes because they come from the same frame and palette.
    EXPECT_EQ(std::filesystem::file_size(taken), 4u);
    EXPECT_EQ(std::filesystem::file_size(first.path), std::filesystem::file_size(second.path));

    // A folder cannot be made below a regular file. The failure comes back as a message with an
    // empty path.
    const SavedScreenshot refused =
        saveScreenshot("checkerfly", 5, frame.data(), palette, taken / "below-a-file", now);
    EXPECT_TRUE(refused.path.empty());
    EXPECT_NE(refused.failure.find("cannot make the folder"), std::string::npos) << refused.failure;
}

}  // namespace
