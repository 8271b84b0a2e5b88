// The target files of a run, in process: a target is replaced only by a
// whole new file, a failed or interrupted writer leaves the previous one as
// it was, and no temporary file stays behind, not even when a fatal error
// ends the process inside a writer (the BDD memory limit, set low here on
// the automaton being written: the program offers no way to set it).
#include "fatal_error_util.h"
#include "fba/fba_fixtures.h"
#include "kelm_test_util.h"
#include "target_files.h"
#include "targets/target_writing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <regex>

using namespace kelm_test;

namespace {

// The files of a folder, "name=content" each, sorted by name.
std::vector<std::string> contents(const scratch_dir& dir)
{
    std::vector<std::string> files;
    for (const std::string& name : list_files(dir.path()))
        files.push_back(name + "=" + read_file(dir.file(name)));
    return files;
}

// Gives the permission bits only: 07777 keeps rwx plus setuid, setgid and sticky and drops the
// file-type bits. A missing file reads as 0. stat follows a link, so this is the mode of the file
// the link points to.
mode_t mode_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(TargetFiles, ATargetIsReplacedOnlyByAWholeFile)
{
    using writer = std::function<void(std::ostream&)>;
    const writer complete = [](std::ostream& out) { out << "new\n"; };
    // Puts bytes in the stream and then sets badbit. The target is judged by the stream's state,
    // not by what was written, so "half" must never reach the folder.
    const writer failing = [](std::ostream& out) {
        out << "half";
        out.setstate(std::ios::badbit);
    };
    // Each case gives the folder before, the writer and the folder after. reported is the bare
    // name the callback should receive; empty means no failure.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        writer write;
        std::vector<std::string> after;
        std::string reported;
    } cases[] = {
        {"replaces the previous file", {"m.vhd=old\n"}, complete, {"m.vhd=new\n"}, ""},
        {"creates a new file", {}, complete, {"m.vhd=new\n"}, ""},
        {"an empty file is whole", {"m.vhd=old\n"}, [](std::ostream&) {}, {"m.vhd="}, ""},
        {"a failed stream keeps the previous file", {"m.vhd=old\n"}, failing, {"m.vhd=old\n"}, "m.vhd"},
        {"a failed stream creates nothing", {}, failing, {}, "m.vhd"},
        {"the other files are left alone", {"m.c=c\n", "m.vhd=old\n"}, complete, {"m.c=c\n", "m.vhd=new\n"}, ""},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        for (const std::string& file : c.before)
            write_file(dir.file(file.substr(0, file.find('='))), file.substr(file.find('=') + 1));
        std::string reported;
        {
            // The base path has no suffix; write appends it. The callback strips the folder, so
            // "/tmp/x/m.vhd" is recorded as "m.vhd".
            target_files files(dir.file("m"),
                               [&](const String& name) { reported += name.substr(name.rfind('/') + 1); });
            files.write(".vhd", c.write);
            EXPECT_EQ(files.failed, c.reported.empty() ? 0 : 1) << c.what;
        }
        // Checked after the block has closed, so the destructor has run. A temporary file left
        // behind would show up here as an extra entry.
        EXPECT_EQ(contents(dir), c.after) << c.what;
        EXPECT_EQ(reported, c.reported) << c.what;
    }
}

TEST(TargetFiles, TheCPairIsReplacedTogetherOrNotAtAll)
{
    struct Case {
        const char* what;
        bool header_fails;
        std::vector<std::string> after;
        std::string reported;
    } cases[] = {
        {"both complete", false, {"m.c=new c\n", "m.h=new h\n"}, ""},
        {"the header fails", true, {"m.c=old c\n", "m.h=old h\n"}, "m.h"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.c"), "old c\n");
        write_file(dir.file("m.h"), "old h\n");
        std::string reported;
        // The object is still alive when the folder is checked: write_pair puts the pair in place
        // itself, without waiting for destruction.
        target_files files(dir.file("m"), [&](const String& name) { reported += name.substr(name.rfind('/') + 1); });
        files.write_pair(".c", ".h", [&](std::ostream& c_file, std::ostream& h_file) {
            c_file << "new c\n";
            h_file << "new h\n";
            // The C stream is complete here, yet neither file may change. Only the header is
            // reported, since it is the stream that failed.
            if (c.header_fails)
                h_file.setstate(std::ios::badbit);
        });
        EXPECT_EQ(contents(dir), c.after) << c.what;
        EXPECT_EQ(reported, c.reported) << c.what;
    }
}

TEST(TargetFiles, APendingFileIsPutInPlaceWhenFinished)
{
    scratch_dir dir;
    write_file(dir.file("m.doc"), "old\n");
    {
        target_files files(dir.file("m"), [](const String& name) { ADD_FAILURE() << name; });
        // The trailing true makes the file pending: its text stays in a temporary file until
        // finish.
        files.write(".doc", [](std::ostream& out) { out << "body\n"; }, true);
        // The previous file and the temporary one holding the new text.
        std::vector<std::string> now = contents(dir);
        ASSERT_EQ(now.size(), 2u);
        EXPECT_EQ(now[0], "m.doc=old\n");
        // rfind(prefix, 0) == 0 is a prefix test. The temporary file sorts after "m.doc" because
        // its name extends it.
        EXPECT_EQ(now[1].rfind("m.doc.", 0), 0u);
        EXPECT_EQ(now[1].substr(now[1].find('=')), "=body\n");
        // finish appends "time\n" to the held text and moves the result over the previous file.
        files.finish(".doc", "time\n");
        EXPECT_EQ(contents(dir), (std::vector<std::string>{"m.doc=body\ntime\n"}));
        // A second finish for the same suffix changes nothing and reports nothing. The callback
        // would fail the test, and the check after the block still shows "time\n".
        files.finish(".doc", "again\n");
    }
    EXPECT_EQ(contents(dir), (std::vector<std::string>{"m.doc=body\ntime\n"}));

    // Never finished: the previous file stays, the temporary one goes.
    {
        target_files files(dir.file("m"), [](const String& name) { ADD_FAILURE() << name; });
        files.write(".doc", [](std::ostream& out) { out << "other\n"; }, true);
    }
    EXPECT_EQ(contents(dir), (std::vector<std::string>{"m.doc=body\ntime\n"}));
}

TEST(TargetFiles, PermissionsOfANewFileOrOfThePreviousOne)
{
    scratch_dir dir;
    // With umask 022, a new file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(022);
    target_files files(dir.file("m"), [](const String& name) { ADD_FAILURE() << name; });
    files.write(".c", [](std::ostream& out) { out << "new\n"; });
    EXPECT_EQ(mode_of(dir.file("m.c")), 0644u);
    ASSERT_EQ(chmod(dir.file("m.c").c_str(), 0640), 0);
    // The replacement takes the previous file's 0640 instead of applying the umask again.
    files.write(".c", [](std::ostream& out) { out << "newer\n"; });
    EXPECT_EQ(mode_of(dir.file("m.c")), 0640u);
    EXPECT_EQ(read_file(dir.file("m.c")), "newer\n");
    // Restores the process umask so that later tests see the one they started with.
    umask(mask);
}

TEST(TargetFiles, ALinkToTheTargetStaysALink)
{
    scratch_dir dir;
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    write_file(dir.file("elsewhere/m.lus"), "old\n");
    ASSERT_EQ(symlink("elsewhere/m.lus", dir.file("m.lus").c_str()), 0);
    target_files files(dir.file("m"), [](const String& name) { ADD_FAILURE() << name; });
    files.write(".lus", [](std::ostream& out) { out << "new\n"; });
    // readlink does not end the text with a NUL. The zeroed buffer, read to at most size minus 1,
    // always keeps one.
    char link[64] = {};
    ASSERT_GT(readlink(dir.file("m.lus").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "elsewhere/m.lus");
    EXPECT_EQ(read_file(dir.file("elsewhere/m.lus")), "new\n");
    // The new file was written through the link into "elsewhere", and no temporary file stays
    // beside it there.
    EXPECT_EQ(list_files(dir.file("elsewhere")), (std::vector<std::string>{"m.lus"}));
}

TEST(TargetFiles, AFatalErrorInsideAWriterLeavesThePreviousTarget)
{
    scratch_dir dir;
    write_file(dir.file("press.vhd"), "previous target\n");
    auto fba = fba_test::build(fba_test::press_chart());
    bddpp_manager* manager = fba->get_manager();
    std::vector<std::string> during;
    kelm_test::expect_fatal(
        [&] {
            target_files files(dir.file("press"), [](const String&) {});
            files.write(".vhd", [&](std::ostream& out) {
                // The flush puts "-- begun\n", 9 bytes, into the temporary file before the folder
                // is listed.
                out << "-- begun\n" << std::flush;
                // Records the folder mid-write: the previous target is "previous target\n", 16
                // bytes, beside the temporary file of 9 bytes.
                for (const std::string& name : list_files(dir.path()))
                    during.push_back(name + " " + std::to_string(read_file(dir.file(name)).size()));
                // The next node the writer creates ends the run.
                manager->Set_node_memory_limit(manager->Node_memory());
                put_target(*fba, target_id::vhdl, out, {2});
            });
        },
        "^FATAL ERROR: BDD memory exhausted");
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], "press.vhd 16");
    EXPECT_TRUE(std::regex_match(during[1], std::regex("press\\.vhd\\.[A-Za-z0-9]+ 9"))) << during[1];
    // After the fatal error the temporary file is gone and the previous target is intact.
    EXPECT_EQ(contents(dir), (std::vector<std::string>{"press.vhd=previous target\n"}));
}

// -strict: every file, pair and pending file waits for commit(); an error
// before it (here the end of the object) leaves the previous files alone.
TEST(TargetFiles, HeldFilesWaitForTheCommit)
{
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        scratch_dir dir;
        for (const char* name : {"m.vhd", "m.c", "m.h", "m.doc"})
            write_file(dir.file(name), "old\n");
        const std::vector<std::string> before = contents(dir);
        {
            target_files files(dir.file("m"), [](const String& name) { ADD_FAILURE() << name; });
            // Called before any write, so that every later write, pair and finish is held.
            files.hold_until_commit();
            files.write(".vhd", [](std::ostream& out) { out << "new vhd\n"; });
            files.write_pair(".c", ".h", [](std::ostream& c_file, std::ostream& h_file) {
                c_file << "new c\n";
                h_file << "new h\n";
            });
            files.write(".doc", [](std::ostream& out) { out << "body\n"; }, true);
            files.finish(".doc", "time\n");
            // The previous files and a temporary one beside each.
            const std::vector<std::string> now = contents(dir);
            // Four previous files and four temporary ones, one each for .vhd, .c, .h and .doc,
            // including the finished .doc.
            EXPECT_EQ(now.size(), 8u);
            for (const std::string& file : before)
                EXPECT_NE(std::find(now.begin(), now.end(), file), now.end()) << file;
            // Without commit, the destructor discards every temporary file and the folder equals
            // before.
            if (committed)
                files.commit();
        }
        // Listed in name order, as contents returns them.
        const std::vector<std::string> written = {"m.c=new c\n", "m.doc=body\ntime\n", "m.h=new h\n",
                                                  "m.vhd=new vhd\n"};
        EXPECT_EQ(contents(dir), committed ? written : before);
    }
}
