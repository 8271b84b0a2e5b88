// Driving kelm's window in a private X server: Xvfb for the display, xdotool
// for the mouse and keyboard, a preloaded spy for the texts of message boxes.
// Every wait has a timeout and every process started here is killed by the
// destructor of its owner, so a failing test never hangs the suite.
#ifndef KELM_WINDOW_SESSION_H
#define KELM_WINDOW_SESSION_H

#include "kelm_test_util.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace kelm_test {

// Waits are generous: the machine running the suite may be loaded.
constexpr int window_timeout_ms = 20000;

struct tool_result {
    int status = -1; // exit status; 124 when the tool was killed at its timeout
    std::string out;
};

// Runs a program (searched in PATH) with DISPLAY set to display, collecting its
// standard output; it is killed with its children after timeout_ms.
tool_result run_tool(const std::vector<std::string>& argv, const std::string& display,
                     int timeout_ms = window_timeout_ms);

// A virtual X server on a display number of its own (Xvfb -displayfd), with
// a screen wide enough for the window and its chart picture.
class xvfb_server {
public:
    xvfb_server();
    ~xvfb_server();
    xvfb_server(const xvfb_server&) = delete;
    xvfb_server& operator=(const xvfb_server&) = delete;
    // ":n", or empty when the server could not be started.
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};

// One kelm started in folder dir on the server's display, without arguments
// (the window) unless args are given, with KELM_BATCH unset unless batch is
// given. HOME points to a folder of its own (the toolkit keeps file chooser
// settings there); standard output, standard error and the message records
// go there too.
class window_run {
public:
    window_run(const xvfb_server& server, const std::string& dir, const std::vector<std::string>& args = {},
               const char* batch = nullptr);
    ~window_run();
    window_run(const window_run&) = delete;
    window_run& operator=(const window_run&) = delete;

    // Id of kelm's main window once it is shown; empty on timeout.
    std::string wait_main_window();
    // Clicks the centre of the rectangle x, y, w, h of the main window.
    void click(int x, int y, int w, int h);
    // Clicks "Load" and answers the chooser with the keyboard: types name and
    // presses Return, or presses Escape when name is empty. Returns once the
    // chooser is gone; false when it never showed or never went away.
    bool load(const std::string& name);
    // Sends the window manager's close request to the main window.
    void close_main_window();
    // Waits for the next message box, closes it with Return and returns its
    // text; "<no message box>" on timeout.
    std::string next_message();
    // Message boxes shown so far that next_message has not returned.
    std::vector<std::string> unread_messages();
    // Exit status of kelm, or -1 if it is still running after timeout_ms.
    int wait_exit(int timeout_ms = window_timeout_ms);
    bool running();
    // Writes a PNG picture of the main window; false on failure.
    bool screenshot(const std::string& png_path);
    // The main window's picture as a binary PPM (P6) image; empty on failure.
    std::string screenshot_ppm();

    std::string out() const;
    std::string err() const;

private:
    std::vector<std::string> message_records() const;
    // Visible windows of the kelm process.
    std::vector<std::string> visible_windows();
    std::string wait_visible_named(const std::string& pattern);
    bool wait_gone(const std::string& window_id);

    std::string display;
    scratch_dir home;
    std::string main_window;
    pid_t pid = -1;
    int status = -1;
    size_t messages_read = 0;
};

} // namespace kelm_test

#endif
