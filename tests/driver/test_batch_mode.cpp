// Batch mode on a real display (Xvfb): a command-line run with -batch, or
// with KELM_BATCH set to anything but "", "0", "false", "no" or "off", ends by itself with its
// messages on standard error only, where a plain run waits in a message box
// for each of them; the window keeps its boxes whatever the environment says.
#include "kelm_test_util.h"
#include "window_session.h"

#include <gtest/gtest.h>

using namespace kelm_test;

namespace {

// The door chart names its input "open", reserved in VHDL: a warning.
const std::string open_renamed = "WARNING: \"open\" is a reserved name in VHDL: written \"open_kw\" in door.vhd";
const std::string missing_chart = "file nochart.gt not found !\n    --> break compilation processing ...";

class BatchModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().empty()) << "Xvfb could not be started (scripts/install-deps.sh installs it)";
        ASSERT_EQ(run_tool({"xdotool", "version"}, server.display()).status, 0)
            << "xdotool is missing (scripts/install-deps.sh installs it)";
        write_file(dir.file("door.gt"), read_file(source_path("examples/door.gt")));
    }

    xvfb_server server;
    scratch_dir dir;
};

} // namespace

TEST_F(BatchModeTest, MessagesGoToStandardErrorOnlyInBatchMode)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* batch; // KELM_BATCH, or nullptr for unset
        bool box;
        int status;
        std::string message;
    } cases[] = {
        {"a warning waits in a box", {"door", "-vhdl"}, nullptr, true, 0, open_renamed},
        {"-batch", {"door", "-vhdl", "-batch"}, nullptr, false, 0, open_renamed},
        {"-batch first", {"door", "-batch", "-vhdl"}, nullptr, false, 0, open_renamed},
        {"KELM_BATCH=1", {"door", "-vhdl"}, "1", false, 0, open_renamed},
        {"KELM_BATCH=yes", {"door", "-vhdl"}, "yes", false, 0, open_renamed},
        {"KELM_BATCH=0 is no batch", {"door", "-vhdl"}, "0", true, 0, open_renamed},
        {"KELM_BATCH empty is no batch", {"door", "-vhdl"}, "", true, 0, open_renamed},
        {"KELM_BATCH=false is no batch", {"door", "-vhdl"}, "false", true, 0, open_renamed},
        {"KELM_BATCH=Off is no batch", {"door", "-vhdl"}, "Off", true, 0, open_renamed},
        {"a fatal error waits in a box", {"nochart", "-c"}, nullptr, true, 1, missing_chart},
        {"a fatal error in batch mode", {"nochart", "-c", "-batch"}, nullptr, false, 1, missing_chart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_run run(server, dir.path(), c.args, c.batch);
        if (c.box) {
            EXPECT_EQ(run.next_message(), c.message);
        }
        EXPECT_EQ(run.wait_exit(), c.status);
        EXPECT_TRUE(run.unread_messages().empty());
        // Standard error is the same either way.
        EXPECT_NE(run.err().find(c.message + "\n"), std::string::npos) << run.err();
    }
}

TEST_F(BatchModeTest, TheWindowKeepsItsBoxes)
{
    window_run run(server, dir.path(), {}, "1");
    ASSERT_FALSE(run.wait_main_window().empty()) << run.err();
    ASSERT_TRUE(run.load("door.gt"));
    run.click(566, 386, 120, 35); // Compile && Quit
    EXPECT_EQ(run.next_message(), "Warning: no outputs required : only generation of .log file ...");
    EXPECT_EQ(run.wait_exit(), 0);
}
