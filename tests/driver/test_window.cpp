// The window of kelm started without arguments, driven for real: each test
// starts its own Xvfb server, runs kelm on it, clicks the widgets at their
// geometry with xdotool and reads the outcome from the files, the exit status
// and the message boxes (their texts are recorded by a preloaded spy; each box
// is closed with Return, as a user would).
//
// The chart is chosen through "Load": kelm runs in a folder holding the chart,
// so the file chooser opens there; the test types the file name into the
// chooser's name field and presses Return (or Escape to cancel).
#include "kelm_test_util.h"
#include "window_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace kelm_test;

namespace {

struct widget {
    const char* label;
    int x, y, w, h;
};

const widget esterel_box = {"esterel", 25, 115, 125, 30};
const widget lustre_box = {"lustre", 25, 150, 125, 30};
const widget vhdl_box = {"vhdl", 25, 185, 125, 30};
const widget altera_box = {"altera", 55, 220, 95, 30};
const widget blif_box = {"blif", 25, 256, 125, 30};
const widget vm_box = {"vm", 25, 291, 125, 30};
const widget tev_box = {"tev", 25, 326, 125, 30};
const widget sc_box = {"sc", 25, 361, 125, 30};
const widget c_box = {"c", 25, 396, 125, 30};
const widget ino_box = {"ino", 25, 432, 125, 30};
const widget doc_box = {"documentation", 25, 469, 125, 30};
const widget step_box = {"step by step", 185, 115, 115, 30};
const widget reachable_box = {"reachable situations", 329, 116, 156, 30};
const widget equational_box = {"equational", 329, 151, 156, 30};
const widget simul_box = {"pw3 simulator", 515, 115, 230, 30};
const widget optimisation_box = {"better optimisation", 515, 150, 230, 30};
const widget noarrange_box = {"no BDD variables reordering", 515, 185, 230, 30};
const widget noipcheck_box = {"no interpreted parallelism check", 515, 220, 230, 30};
const widget explain_box = {"explain compilation", 515, 256, 230, 30};
const widget about_button = {"About", 566, 326, 120, 35};
const widget compile_button = {"Compile && Quit", 566, 386, 120, 35};
const widget quit_button = {"Quit", 566, 441, 120, 35};

const std::string no_outputs = "Warning: no outputs required : only generation of .log file ...";
// The door chart names its inputs "open", reserved in VHDL, and "tick", reserved in Esterel.
const std::string open_renamed = "WARNING: \"open\" is a reserved name in VHDL: written \"open_kw\" in door.vhd";
const std::string tick_renamed =
    "WARNING: \"tick\" is a reserved name in Esterel: written \"tick_kw\" in door.strl";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().empty()) << "Xvfb could not be started (scripts/install-deps.sh installs it)";
        ASSERT_EQ(run_tool({"xdotool", "version"}, server.display()).status, 0)
            << "xdotool is missing (scripts/install-deps.sh installs it)";
    }

    // Starts kelm without arguments in the test's folder; nullptr when its
    // window never shows.
    std::unique_ptr<window_run> start_window()
    {
        auto run = std::make_unique<window_run>(server, dir.path());
        if (run->wait_main_window().empty()) {
            ADD_FAILURE() << "no window on " << server.display() << "; kelm status " << run->wait_exit(0)
                          << ", standard error: " << run->err();
            return nullptr;
        }
        return run;
    }

    void click(window_run& run, const widget& w) { run.click(w.x, w.y, w.w, w.h); }

    void put_chart() { write_file(dir.file("door.gt"), read_file(source_path("examples/door.gt"))); }

    xvfb_server server;
    scratch_dir dir;
};

TEST_F(WindowTest, CompileWithoutLoadWarnsAndKeepsTheWindow)
{
    put_chart();
    auto run = start_window();
    ASSERT_TRUE(run);
    click(*run, compile_button);
    EXPECT_EQ(run->next_message(), "\nFILE NOT SELECTED!\n");
    EXPECT_TRUE(run->running());

    // The window still answers: a chart loaded now compiles.
    ASSERT_TRUE(run->load("door.gt"));
    click(*run, compile_button);
    EXPECT_EQ(run->next_message(), no_outputs);
    EXPECT_EQ(run->wait_exit(), 0);
    EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"door.gt", "door.log"}));
    EXPECT_TRUE(run->unread_messages().empty());
}

TEST_F(WindowTest, QuitEndsWithStatusZeroAndWritesNothing)
{
    put_chart();
    auto run = start_window();
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->load("door.gt"));
    click(*run, sc_box);
    click(*run, equational_box);
    click(*run, about_button);
    const std::string about = run->next_message();
    EXPECT_EQ(about.rfind("kelm 5.5.6\n", 0), 0u) << about;
    click(*run, quit_button);
    EXPECT_EQ(run->wait_exit(), 0);
    EXPECT_EQ(list_files(dir.path()), std::vector<std::string>{"door.gt"});
    EXPECT_EQ(run->out(), "");
    EXPECT_EQ(run->err(), "");
    EXPECT_TRUE(run->unread_messages().empty());
}

TEST_F(WindowTest, ChooserAnswersSetTheChartName)
{
    put_chart();
    // A file without ".gt" in its name: Load keeps the whole path, and the
    // compilation then reads that path followed by ".gt".
    write_file(dir.file("door"), "not a chart\n");
    auto run = start_window();
    ASSERT_TRUE(run);

    ASSERT_TRUE(run->load(""));
    EXPECT_EQ(run->next_message(), "\nFILE NOT FOUND!\n");
    click(*run, compile_button);
    EXPECT_EQ(run->next_message(), "\nFILE NOT SELECTED!\n");

    ASSERT_TRUE(run->load(dir.file("door")));
    EXPECT_EQ(run->next_message(), "ERROR IN LOADING FILE:\n" + dir.file("door") + "\n");
    click(*run, compile_button);
    EXPECT_EQ(run->next_message(), no_outputs);
    EXPECT_EQ(run->wait_exit(), 0);
    EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"door", "door.gt", "door.log"}));
    EXPECT_EQ(read_file(dir.file("door")), "not a chart\n");
}

TEST_F(WindowTest, ClosingTheWindowCompilesWithTheDefaultFlags)
{
    struct Case {
        const char* title;
        bool load;
        int status;
        std::string message;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        // Ticked boxes are read only by "Compile && Quit": sc is not written.
        {"chart loaded", true, 0, no_outputs, {"door.gt", "door.log"}},
        {"no chart", false, 1, "file .gt not found !\n    --> break compilation processing ...", {".log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        scratch_dir folder;
        auto run = std::make_unique<window_run>(server, folder.path());
        ASSERT_FALSE(run->wait_main_window().empty());
        if (c.load) {
            write_file(folder.file("door.gt"), read_file(source_path("examples/door.gt")));
            ASSERT_TRUE(run->load("door.gt"));
        }
        click(*run, sc_box);
        run->close_main_window();
        EXPECT_EQ(run->next_message(), c.message);
        EXPECT_EQ(run->wait_exit(), c.status);
        EXPECT_NE(run->err().find(c.message + "\n"), std::string::npos) << run->err();
        EXPECT_EQ(list_files(folder.path()), c.files);
    }
}

TEST_F(WindowTest, AlteraAloneWritesTheAlteraVhdl)
{
    put_chart();
    auto run = start_window();
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->load("door.gt"));
    click(*run, altera_box);
    click(*run, compile_button);
    EXPECT_EQ(run->next_message(), open_renamed);
    EXPECT_EQ(run->wait_exit(), 0);
    EXPECT_TRUE(run->unread_messages().empty());
    EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"door.gt", "door.log", "door.vhd"}));
    // The Altera flavour: the IEEE library after the header, std_logic ports and signals.
    const std::string vhdl = read_file(dir.file("door.vhd"));
    EXPECT_EQ(vhdl.rfind("-- VHDL generation from door\n\nLIBRARY ieee;\nUSE ieee.std_logic_1164.all;\n", 0), 0u)
        << vhdl;
    EXPECT_NE(vhdl.find("in std_logic;"), std::string::npos) << vhdl;
    EXPECT_EQ(vhdl.find("bit;"), std::string::npos) << vhdl;
}

// A binary PPM picture: size and the grey level of each pixel.
struct picture {
    int width = 0;
    int height = 0;
    std::vector<int> grey;

    explicit picture(const std::string& ppm)
    {
        std::istringstream in(ppm);
        std::string magic;
        int maxval = 0;
        in >> magic >> width >> height >> maxval;
        in.get();
        if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0)
            return;
        const std::string pixels = ppm.substr(static_cast<size_t>(in.tellg()));
        if (pixels.size() < static_cast<size_t>(width) * height * 3)
            return;
        for (int p = 0; p < width * height; ++p) {
            int sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += static_cast<unsigned char>(pixels[3 * p + c]);
            grey.push_back(sum / 3);
        }
    }

    // Pixels darker than mid-grey in the rectangle x, y, w, h.
    int dark(int x, int y, int w, int h) const
    {
        int count = 0;
        for (int j = y; j < y + h && j < height; ++j)
            for (int i = x; i < x + w && i < width; ++i)
                count += grey[j * width + i] < 128;
        return count;
    }

    bool same_rectangle(const picture& other, int x, int y, int w, int h) const
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (grey[j * width + i] != other.grey[j * other.width + i])
                    return false;
        return true;
    }
};

// "Load" draws the chart in the picture area right of the boxes, which stay
// as they were; the picture of the window goes under the build tree for the
// documentation.
TEST_F(WindowTest, LoadShowsTheChartBesideTheBoxes)
{
    write_file(dir.file("press.gt"), read_file(source_path("examples/press.gt")));
    auto run = start_window();
    ASSERT_TRUE(run);
    // A window just mapped may not be painted yet (xwd shows it black on a
    // loaded machine): wait until two pictures in a row agree and the picture
    // area is not wholly dark.
    picture before(run->screenshot_ppm());
    for (int wait = 0; wait < 100; ++wait) {
        const picture again(run->screenshot_ppm());
        const bool painted = again.width == 1215 && again.dark(780, 75, 410, 425) < 410 * 425;
        const bool settled = painted && again.grey == before.grey;
        before = again;
        if (settled)
            break;
    }
    ASSERT_EQ(before.width, 1215);
    ASSERT_EQ(before.height, 525);
    EXPECT_EQ(before.dark(780, 75, 410, 425), 0) << "picture area not empty before Load";

    ASSERT_TRUE(run->load("press.gt"));
    picture after(run->screenshot_ppm());
    for (int wait = 0; wait < 100 && after.dark(780, 75, 410, 425) == 0; ++wait)
        after = picture(run->screenshot_ppm());
    ASSERT_EQ(after.width, 1215);
    // Steps, bars, boxes and texts: far more than a stray line.
    EXPECT_GT(after.dark(780, 75, 410, 425), 2000);
    // Everything below the chart name field is untouched.
    EXPECT_TRUE(before.same_rectangle(after, 0, 85, 765, 440));

    const std::string png = std::string(KELM_BINARY_DIR) + "/winkelm.png";
    ASSERT_TRUE(run->screenshot(png));
    click(*run, quit_button);
    EXPECT_EQ(run->wait_exit(), 0);
    EXPECT_EQ(run->err(), "");
    EXPECT_EQ(run->out(), "");
}

// The boxes ticked in the window give the same run as their options on the
// command line: same files with the same contents, same standard error.
struct boxes_case {
    const char* name;
    std::vector<widget> clicks;
    std::vector<std::string> options;
    std::vector<std::string> messages;
};

class WindowBoxesTest : public WindowTest, public ::testing::WithParamInterface<boxes_case> {};

TEST_P(WindowBoxesTest, BoxesActAsTheirOptions)
{
    const boxes_case& c = GetParam();
    put_chart();
    auto run = start_window();
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->load("door.gt"));
    for (const widget& w : c.clicks)
        click(*run, w);
    click(*run, compile_button);
    for (const std::string& expected : c.messages)
        EXPECT_EQ(run->next_message(), expected);
    EXPECT_EQ(run->wait_exit(), 0);
    EXPECT_TRUE(run->unread_messages().empty());

    scratch_dir command_line;
    write_file(command_line.file("door.gt"), read_file(source_path("examples/door.gt")));
    std::vector<std::string> args = {"door.gt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    run_result expected = run_kelm(command_line.path(), args);
    ASSERT_EQ(expected.status, 0) << expected.err;

    EXPECT_EQ(run->err(), expected.err);
    EXPECT_EQ(run->out(), expected.out);
    ASSERT_EQ(list_files(dir.path()), list_files(command_line.path()));
    for (const std::string& name : list_files(dir.path())) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mask_cpu_time(read_file(dir.file(name))), mask_cpu_time(read_file(command_line.file(name))));
    }
}

const boxes_case boxes_cases[] = {
    {"altera", {altera_box}, {"-altera"}, {open_renamed}},
    // The mode boxes exclude each other: the last one clicked wins.
    {"equational_then_reachable", {sc_box, equational_box, reachable_box}, {"-sc"}, {}},
    {"equational",
     {reachable_box, equational_box, sc_box, tev_box},
     {"-equational", "-sc", "-tev"},
     {"SC generation is incompatible with the equationnal compilation mode"}},
    {"optimisation_and_traces", {optimisation_box, explain_box, c_box, doc_box}, {"-O2", "-explain", "-c", "-doc"}, {}},
    {"every_other_box",
     {step_box, simul_box, noarrange_box, noipcheck_box, esterel_box, lustre_box, vhdl_box, blif_box, vm_box,
      ino_box},
     {"-step", "-simul", "-noarrange", "-noipcheck", "-esterel", "-lustre", "-vhdl", "-blif", "-vm", "-ino"},
     {tick_renamed, open_renamed}},
};

INSTANTIATE_TEST_SUITE_P(Window, WindowBoxesTest, ::testing::ValuesIn(boxes_cases),
                         [](const ::testing::TestParamInfo<boxes_case>& info) { return info.param.name; });

} // namespace
