/*
 * Checks how a file is written under a hidden staging name and moved to its final name only at
 * commit. Each test gets an empty folder of its own, drives StagedFile through constructor, write
 * and commit, and then compares the folder's listing and the bytes on disk with what should be
 * there. The listing matters as much as the bytes, since it shows a staging file left behind.
 * Failures are turned into one string of exit status and message, so a table can hold the expected
 * text. Pipes, links and a full device cover the names that cannot simply be replaced by a rename.
 */
#include "tools/flightcap/files/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "tools/flightcap/messages/usage_error.h"

namespace fs = std::filesystem;

namespace {

class StagedFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("staged-file-test-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process that died before TearDown can leave a folder that a later one with the same id
        // would meet, so it is emptied first.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Lists one level only, hidden names included. The order of directory_iterator is unspecified,
    // so the names are sorted: the comparisons with literal lists and std::set_difference both
    // depend on it.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder_;
};

// A file that cannot be opened gives an empty string, not an error. On a pipe the open waits for a
// writer, and the read ends when the last writer has closed.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void write(StagedFile& file, const std::string& text) {
    file.write(text.data(), text.size());
}

// A full device to write into. As root, a node of the test's own (major 1, minor 7, as
// /dev/full), so that a staging fault replaces only that node and never the machine's device;
// without root /dev cannot be written and /dev/full itself is safe. Empty where a root's node
// cannot be opened (a folder mounted nodev).
fs::path fullDevice(const fs::path& folder) {
    if (::geteuid() != 0) {
        return "/dev/full";
    }
    const fs::path node = folder / "full";
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
        return {};
    }
    // Making the node can succeed where opening it does not, so it is opened once as a trial.
    if (!std::ofstream(node, std::ios::binary | std::ios::app)) {
        // The unusable node must go, because the caller expects a "full" entry in its folder only
        // when it got a path to it.
        fs::remove(node);
        return {};
    }
    return node;
}

// What the failure said, after its exit status: "2 cannot write o.gif: ...".
std::string messageOf(const std::function<void()>& action) {
    // Only Failure is turned into text; another exception type escapes and fails the test. The
    // "(no error)" result has no leading status, so it cannot equal an expected failure.
    try {
        action();
    } catch (const Failure& error) {
        return std::to_string(error.status()) + " " + error.what();
    }
    return "(no error)";
}

TEST_F(StagedFileTest, StagesUnderAFreshHiddenNameAndNeverThroughAPlantedLink) {
    const fs::path out = folder_ / "o.gif";
    put(folder_ / "victim.txt", "victim");
    // What an older run would have staged under, planted as links by someone else.
    fs::create_symlink("victim.txt", folder_ / "o.gif.partial");
    fs::create_symlink("victim.txt", folder_ / ".o.gif.partial");
    put(out, "earlier");
    ::chmod(out.c_str(), 0640);

    StagedFile file(out);
    write(file, "new bytes");
    // Written in sorted order, as std::set_difference needs; '.' sorts before the letters. The
    // four names here and five during the write leave exactly one added name, the staging file.
    const std::vector<std::string> before = {".o.gif.partial", "o.gif", "o.gif.partial",
                                             "victim.txt"};
    std::vector<std::string> during = names();
    ASSERT_EQ(during.size(), 5u);
    std::vector<std::string> added;
    std::set_difference(during.begin(), during.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    const std::string staging = added.front();
    // ".o.gif.", twelve hex digits, ".partial"
    EXPECT_EQ(staging.size(), 7u + 12u + 8u) << staging;
    EXPECT_TRUE(staging.starts_with(".o.gif.") && staging.ends_with(".partial")) << staging;
    // The search starts after the 7 characters of ".o.gif." and must stop at index 19, the dot of
    // ".partial". An earlier stop would mean a character that is not a lowercase hex digit.
    EXPECT_EQ(staging.find_first_not_of("0123456789abcdef", 7), 7u + 12u) << staging;
    // symlink_status does not follow links, so a link to a regular file would fail here, where
    // status would let it pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / staging)));
    EXPECT_EQ(contents(out), "earlier");  // nothing under the name until complete

    file.commit();
    EXPECT_EQ(contents(out), "new bytes");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    // The mode 0640 set on the earlier file has to survive, although commit puts a newly created
    // file in its place.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(contents(folder_ / "victim.txt"), "victim");
    EXPECT_EQ(names(),
              (std::vector<std::string>{".o.gif.partial", "o.gif", "o.gif.partial", "victim.txt"}));
}

TEST_F(StagedFileTest, UncommittedLeavesTheNameAsItWas) {
    put(folder_ / "kept.bin", "earlier");
    {
        StagedFile file(folder_ / "kept.bin");
        write(file, "half");
        StagedFile fresh(folder_ / "fresh.bin");
        write(fresh, "half");
    }
    EXPECT_EQ(names(), std::vector<std::string>{"kept.bin"});
    EXPECT_EQ(contents(folder_ / "kept.bin"), "earlier");
}

// The two texts differ in letter and length, so a mixed or cut file equals neither. Which writer
// ends up under the name is left open, as the order of the commits is not fixed.
TEST_F(StagedFileTest, TwoWritersOfOneNameEachLeaveAWholeFile) {
    const fs::path out = folder_ / "same.bin";
    const std::string first(300000, 'a');
    const std::string second(200000, 'b');
    auto writeAll = [&out](const std::string& text) {
        StagedFile file(out);
        for (size_t at = 0; at < text.size(); at += 1000) {
            // Each call passes a full 1000 bytes, so a text's length must be a multiple of 1000 or
            // the last call would read past its end. Here that makes 300 and 200 calls.
            file.write(text.data() + at, 1000);
        }
        file.commit();
    };
    auto one = std::async(std::launch::async, writeAll, first);
    auto other = std::async(std::launch::async, writeAll, second);
    // get() rethrows what a writer threw, and waiting for both makes sure that no staging file is
    // still in use when the folder is listed.
    one.get();
    other.get();
    const std::string result = contents(out);
    EXPECT_TRUE(result == first || result == second) << result.size() << " bytes";
    EXPECT_EQ(names(), std::vector<std::string>{"same.bin"});
}

TEST_F(StagedFileTest, ANameThatIsNoRegularFileIsWrittenStraightInto) {
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("pipe", folder_ / "to-pipe");
    for (const fs::path& name : {fifo, folder_ / "to-pipe"}) {
        SCOPED_TRACE(name);
        // The reader runs on its own thread because opening a pipe for writing normally waits
        // until someone has it open for reading. It reads the pipe itself in both rounds, also
        // when the writer goes through the link.
        auto reader = std::async(std::launch::async, [&fifo] { return contents(fifo); });
        StagedFile file(name);
        write(file, "streamed");
        file.commit();
        // The file object is still alive here, so commit itself must close the pipe: the reader
        // gets its end of file, and get() returns, only after that.
        EXPECT_EQ(reader.get(), "streamed");
        EXPECT_EQ(names(), (std::vector<std::string>{"pipe", "to-pipe"}));
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_TRUE(fs::is_symlink(folder_ / "to-pipe"));
    }
}

// The rename has to happen at the link's target. Renaming onto link.gif would replace the link and
// leave the old bytes in real/o.gif.
TEST_F(StagedFileTest, ALinkToAFileKeepsItsPlaceAndTheFileIsReplaced) {
    fs::create_directories(folder_ / "real");
    put(folder_ / "real" / "o.gif", "earlier");
    fs::create_symlink("real/o.gif", folder_ / "link.gif");
    StagedFile file(folder_ / "link.gif");
    write(file, "new");
    file.commit();
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.gif"));
    EXPECT_EQ(contents(folder_ / "real" / "o.gif"), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"link.gif", "real"}));
}

TEST_F(StagedFileTest, EachFailureNamesItsTrueReason) {
    fs::create_directories(folder_ / "a-folder");
    put(folder_ / "a-file", "x");
    // Needed before the table, whose expected texts are built from this path.
    const fs::path full = fullDevice(folder_);
    const struct {
        const char* name;
        std::function<void()> action;
        std::string expected;
    } cases[] = {
        {"a folder", [&] { StagedFile file(folder_ / "a-folder"); },
         "2 " + (folder_ / "a-folder").string() + ": is a folder, not a file to write"},
        {"a folder's name", [&] { StagedFile file(folder_ / "new" / ""); },
         "2 '" + (folder_ / "new" / "").string() + "' names a folder, not a file to write"},
        {"a missing folder", [&] { StagedFile file(folder_ / "missing" / "o.gif"); },
         "2 cannot write " + (folder_ / "missing" / "o.gif").string() +
             ": No such file or directory"},
        {"under a file", [&] { StagedFile file(folder_ / "a-file" / "o.gif"); },
         "2 cannot write " + (folder_ / "a-file" / "o.gif").string() + ": Not a directory"},
        // Refused as they are opened, the paths above are the caller's to change; what fails
        // once the file is open is the machine's.
        {"a full device",
         [&] {
             StagedFile file(full);
             write(file, "x");
             file.commit();
         },
         "1 cannot write " + full.string() + ": No space left on device"},
        {"a long write to a full device",
         [&] {
             // There is no commit in this case, so the error has to come out of write itself.
             StagedFile file(full);
             write(file, std::string(100000, 'x'));
         },
         "1 cannot write " + full.string() + ": No space left on device"},
        {"a name taken by a folder before the rename",
         [&] {
             // The name is still free when the file is opened, so the constructor succeeds. The
             // folder made next turns the later rename into the failure, with status 1 instead of
             // 2.
             StagedFile file(folder_ / "late");
             fs::create_directories(folder_ / "late" / "inside");
             file.commit();
         },
         "1 cannot write " + (folder_ / "late").string() + ": Is a directory"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        if (full.empty() && failure.expected.find("No space left") != std::string::npos) {
            continue;  // no full device of our own could be made here
        }
        const std::string message = messageOf(failure.action);
        EXPECT_EQ(message, failure.expected);
        // The action's objects are gone by now, so a name with a leading dot would be a staging
        // file that outlived its failure.
        for (const std::string& name : names()) {
            EXPECT_NE(name.front(), '.') << "left behind: " << name;
        }
    }
    if (!full.empty()) {
        // A rename onto the path would have left a regular file where the device was.
        EXPECT_TRUE(fs::is_character_file(full)) << full << " is no longer a device";
    }
    std::vector<std::string> left = {"a-file", "a-folder", "late"};
    if (full.parent_path() == folder_) {
        // Index 2 keeps the list sorted: "a-file", "a-folder", "full", "late". With /dev/full or
        // an empty path the parent is another one and nothing is inserted.
        left.insert(left.begin() + 2, "full");
    }
    EXPECT_EQ(names(), left);
}

TEST_F(StagedFileTest, FilesCommittedTogetherAppearAllOrNone) {
    put(folder_ / "palette.bin", "earlier palette");
    StagedFile palette(folder_ / "palette.bin");
    StagedFile texture(folder_ / "texture.bin");
    StagedFile frames(folder_ / "frames.bin");
    write(palette, "palette");
    write(texture, "texture");
    write(frames, "frames");
    // The last name is taken while the flight runs: the first two renames succeed.
    fs::create_directories(folder_ / "frames.bin" / "inside");
    const std::string message = messageOf([&] { commitTogether({&palette, &texture, &frames}); });
    EXPECT_EQ(message, "1 cannot write " + (folder_ / "frames.bin").string() + ": Is a directory");
    // The three objects are still in scope, so commitTogether itself must have cleared the staging
    // files and undone its renames; their destructors would come too late for this check.
    // texture.bin had no earlier file and must be gone again, while palette.bin must have its old
    // bytes back.
    EXPECT_EQ(names(), (std::vector<std::string>{"frames.bin", "palette.bin"}));
    EXPECT_EQ(contents(folder_ / "palette.bin"), "earlier palette");
}

}  // namespace
