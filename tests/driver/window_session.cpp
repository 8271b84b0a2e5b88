/*
 * Drives kelm and its helper programs in a private X server. run_tool forks one short-lived
 * program with its standard output captured through a pipe, xvfb_server starts Xvfb and reads back
 * its display number, and window_run forks kelm on that display with a private HOME and the
 * message spy preloaded. Each child is put in a process group of its own, by both child and parent
 * so that neither order of the two calls matters, which lets kill_group end it together with
 * everything it started. The waits poll xdotool searches in short sleeps against a deadline and
 * give up early once kelm has exited, and running() is where kelm's pid is reaped and its status
 * cached.
 */
#include "window_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace kelm_test {

namespace {

using clock_type = std::chrono::steady_clock;

clock_type::time_point deadline_after(int timeout_ms)
{
    return clock_type::now() + std::chrono::milliseconds(timeout_ms);
}

// Clamped at 0 because poll treats a negative timeout as waiting for ever; an expired deadline
// must make poll return at once.
int ms_left(clock_type::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Exit status of a child once it ends before the deadline, else -1.
int wait_child(pid_t child, clock_type::time_point deadline)
{
    for (;;) {
        int st = 0;
        // WNOHANG makes waitpid return 0 while the child still runs, so this loop checks every 10
        // ms instead of blocking.
        pid_t done = waitpid(child, &st, WNOHANG);
        // A child killed by a signal reports 128 plus the signal number, as a shell does.
        if (done == child)
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        // A waitpid error, such as a child that was already reaped, is treated like a timeout so
        // the caller kills the group.
        if (done < 0 || ms_left(deadline) == 0)
            return -1;
        pause_ms(10);
    }
}

// Ends a child started in a process group of its own, with everything it started.
void kill_group(pid_t child)
{
    // A negative pid signals the whole process group. The blocking waitpid then reaps the group
    // leader so no zombie is left behind.
    kill(-child, SIGKILL);
    int st = 0;
    waitpid(child, &st, 0);
}

void redirect_standard_streams(const char* out_path, const char* err_path)
{
    // Streams given no path go to /dev/null, and standard input is always /dev/null, so a child
    // never reads from the test's terminal.
    int null_fd = open("/dev/null", O_RDWR);
    int out = out_path ? open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : null_fd;
    int err = err_path ? open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : null_fd;
    dup2(null_fd, 0);
    dup2(out, 1);
    dup2(err, 2);
}

// Empty lines are dropped, so "12\n\n34\n" gives {"12", "34"} and output with no text gives an
// empty vector.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Returning 0 swallows X errors such as BadWindow for a window that has already gone, where Xlib's
// default handler would end the test process.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

tool_result run_tool(const std::vector<std::string>& argv, const std::string& display, int timeout_ms)
{
    // On a pipe or fork failure the result keeps status -1 and no output.
    tool_result result;
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return result;
    pid_t child = fork();
    if (child < 0) {
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        return result;
    }
    if (child == 0) {
        setpgid(0, 0);
        redirect_standard_streams(nullptr, nullptr);
        // Only standard output reaches the pipe; standard error stays on /dev/null.
        dup2(pipe_fd[1], 1);
        // After the dup both pipe ends are closed, so the tool's fd 1 is the only writer and the
        // parent sees end of file once it and its children exit.
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // 127 reports a failed exec, as a shell does for a missing command.
        _exit(127);
    }
    // Repeats the child's setpgid so the group already exists if kill_group runs before the child
    // has got that far.
    setpgid(child, child);
    // The parent must drop its write end, otherwise read never sees end of file.
    close(pipe_fd[1]);
    const auto deadline = deadline_after(timeout_ms);
    bool timed_out = false;
    for (;;) {
        pollfd p = {pipe_fd[0], POLLIN, 0};
        int ready = poll(&p, 1, ms_left(deadline));
        if (ready == 0) {
            timed_out = true;
            break;
        }
        char buffer[4096];
        // A poll error gives n = -1 and ends the loop, just as end of file (n = 0) does.
        ssize_t n = ready > 0 ? read(pipe_fd[0], buffer, sizeof buffer) : -1;
        if (n <= 0)
            break;
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(pipe_fd[0]);
    // A tool that closed its output may still be running, so its exit is awaited within what
    // remains of the same deadline.
    result.status = timed_out ? -1 : wait_child(child, deadline);
    // A timeout during the read or during the wait kills the whole group, and the status becomes
    // 124.
    if (result.status < 0) {
        kill_group(child);
        result.status = 124;
    }
    return result;
}

xvfb_server::xvfb_server()
{
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        redirect_standard_streams(nullptr, nullptr);
        close(pipe_fd[0]);
        // The child passes the number of its inherited write end to -displayfd; that descriptor
        // stays open across execlp.
        const std::string fd = std::to_string(pipe_fd[1]);
        // -noreset: the server would otherwise reset when its last client (a
        // tool, or one run of kelm) leaves, and drop a client connecting meanwhile.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The write end is closed before pid is checked, so both ends are closed on a fork failure
    // too.
    close(pipe_fd[1]);
    if (pid < 0) {
        close(pipe_fd[0]);
        return;
    }
    // The server writes its display number and a line end once it accepts clients.
    const auto deadline = deadline_after(window_timeout_ms);
    std::string number;
    // Reads one byte at a time until a line end, end of file or the deadline; the bytes '5', '3',
    // '\n' give name ":53".
    for (;;) {
        pollfd p = {pipe_fd[0], POLLIN, 0};
        if (poll(&p, 1, ms_left(deadline)) <= 0)
            break;
        char c;
        if (read(pipe_fd[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipe_fd[0]);
    // name stays empty if Xvfb never reported a number. pid remains set, so the destructor still
    // ends the process.
    if (!number.empty())
        name = ":" + number;
}

xvfb_server::~xvfb_server()
{
    if (pid <= 0)
        return;
    // SIGTERM goes to the server alone and gets 5 seconds; only then is the whole group killed.
    kill(pid, SIGTERM);
    if (wait_child(pid, deadline_after(5000)) < 0)
        kill_group(pid);
}

window_run::window_run(const xvfb_server& server, const std::string& dir, const std::vector<std::string>& args,
                       const char* batch)
    : display(server.display())
{
    // argv[0] is KELM_EXE itself, and the other entries point into args, which need only stay
    // alive until execv in the child.
    std::vector<char*> argv = {const_cast<char*>(KELM_EXE)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Paths are computed in the parent, and out, err and message_records rebuild the same ones
    // from home afterwards.
    const std::string out_path = home.file("stdout");
    const std::string err_path = home.file("stderr");
    const std::string message_path = home.file("messages");
    pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // A failed chdir exits with 127, the same status as a failed execv.
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        redirect_standard_streams(out_path.c_str(), err_path.c_str());
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("LD_PRELOAD", KELM_MESSAGE_SPY, 1);
        // The spy writes its records to this file, and message_records reads them from there.
        setenv("KELM_MESSAGE_LOG", message_path.c_str(), 1);
        // A sanitized build wants its runtime first; the spy comes before it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The value is appended to any existing options: unset gives ":verify_asan_link_order=0",
        // and "detect_leaks=0" gives "detect_leaks=0:verify_asan_link_order=0".
        const std::string asan_options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
        if (batch)
            setenv("KELM_BATCH", batch, 1);
        else
            unsetenv("KELM_BATCH");
        execv(KELM_EXE, argv.data());
        _exit(127);
    }
    // On a fork failure pid stays negative, so running() is false and wait_exit returns -1.
    if (pid > 0)
        setpgid(pid, pid);
}

window_run::~window_run()
{
    // running() reaps kelm if it has already exited, so only a live process gets killed.
    if (running())
        kill_group(pid);
}

bool window_run::running()
{
    // status >= 0 means kelm was already reaped; its cached status is kept, and any waitpid result
    // other than pid counts as still running.
    if (pid <= 0 || status >= 0)
        return false;
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) != pid)
        return true;
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
}

int window_run::wait_exit(int timeout_ms)
{
    const auto deadline = deadline_after(timeout_ms);
    // Returns -1 on timeout without killing kelm; the destructor does that.
    while (running()) {
        if (ms_left(deadline) == 0)
            return -1;
        pause_ms(20);
    }
    return status;
}

std::vector<std::string> window_run::visible_windows()
{
    // Window ids come back one per line as decimal numbers, the form close_main_window parses.
    return lines_of(run_tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, display).out);
}

std::string window_run::wait_visible_named(const std::string& pattern)
{
    const auto deadline = deadline_after(window_timeout_ms);
    while (running() && ms_left(deadline) > 0) {
        std::vector<std::string> found =
            lines_of(run_tool({"xdotool", "search", "--onlyvisible", "--name", pattern}, display).out);
        if (!found.empty())
            return found.front();
        pause_ms(50);
    }
    return "";
}

bool window_run::wait_gone(const std::string& window_id)
{
    const auto deadline = deadline_after(window_timeout_ms);
    while (running() && ms_left(deadline) > 0) {
        std::vector<std::string> shown = visible_windows();
        if (std::find(shown.begin(), shown.end(), window_id) == shown.end())
            return true;
        pause_ms(50);
    }
    // Once kelm has exited its windows are gone too, so that counts as success; a timeout while
    // kelm still runs gives false.
    return !running();
}

std::string window_run::wait_main_window()
{
    // The anchors match the title "kelm" exactly. The id is kept for click, close_main_window and
    // the screenshots.
    main_window = wait_visible_named("^kelm$");
    return main_window;
}

void window_run::click(int x, int y, int w, int h)
{
    // Coordinates are relative to the main window: click(15, 40, 145, 35) moves to (87, 57) and
    // presses button 1.
    run_tool({"xdotool", "mousemove", "--window", main_window, std::to_string(x + w / 2), std::to_string(y + h / 2),
              "click", "1"},
             display);
}

bool window_run::load(const std::string& name)
{
    click(15, 40, 145, 35);
    const std::string chooser = wait_visible_named("^grafcet selection$");
    if (chooser.empty())
        return false;
    // --sync waits until the chooser really has focus, so the keys that follow go to it and not to
    // the main window.
    run_tool({"xdotool", "windowfocus", "--sync", chooser}, display);
    if (name.empty()) {
        run_tool({"xdotool", "key", "Escape"}, display);
    } else {
        // The name field holds the folder, selected: typing replaces it. The
        // chooser may complete the name with a selected tail; Delete drops it.
        run_tool({"xdotool", "type", "--delay", "10", name}, display);
        run_tool({"xdotool", "key", "Delete", "Return"}, display);
    }
    return wait_gone(chooser);
}

void window_run::close_main_window()
{
    // A connection of its own is opened and closed for this one request.
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return;
    XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    // main_window must already hold the decimal id from wait_main_window; std::stoul throws on
    // anything else.
    event.xclient.window = std::stoul(main_window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // WM_PROTOCOLS with WM_DELETE_WINDOW in data[0] is the ICCCM close request that a window
    // manager sends, so kelm handles it like a click on the close button.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    // XSync makes any error for a vanished window arrive while the ignoring handler is still
    // installed.
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
}

std::vector<std::string> window_run::message_records() const
{
    std::vector<std::string> records;
    std::string text = read_file(home.file("messages"));
    size_t start = 0;
    // Only records ended by '\x1e' are kept, so "a\x1eb\x1ec" gives {"a", "b"}, and a record still
    // being written waits for the next read.
    for (size_t end; (end = text.find('\x1e', start)) != std::string::npos; start = end + 1)
        records.push_back(text.substr(start, end - start));
    return records;
}

std::string window_run::next_message()
{
    const auto deadline = deadline_after(window_timeout_ms);
    while (ms_left(deadline) > 0) {
        std::vector<std::string> records = message_records();
        if (records.size() > messages_read) {
            // The record is written just before the box is shown.
            for (const std::string& id : visible_windows()) {
                if (id == main_window)
                    continue;
                run_tool({"xdotool", "windowfocus", "--sync", id}, display);
                run_tool({"xdotool", "key", "Return"}, display);
                // Gone, or already shown again for the next message.
                while (ms_left(deadline) > 0 && message_records().size() == records.size()) {
                    std::vector<std::string> shown = visible_windows();
                    if (std::find(shown.begin(), shown.end(), id) == shown.end())
                        break;
                    pause_ms(50);
                }
                // Returns the oldest unreturned record rather than the newest, so queued messages
                // come back in order, one per call.
                return records[messages_read++];
            }
        } else if (!running()) {
            break;
        }
        pause_ms(50);
    }
    return "<no message box>";
}

std::vector<std::string> window_run::unread_messages()
{
    std::vector<std::string> records = message_records();
    // std::min keeps begin() in range if the file holds fewer records than were already returned.
    return std::vector<std::string>(records.begin() + std::min(messages_read, records.size()), records.end());
}

bool window_run::screenshot(const std::string& png_path)
{
    // png_path goes inside single quotes, so it must not contain one. The shell reports only
    // pnmtopng's status, which is why the file is also checked for content.
    const std::string command =
        "xwd -silent -id " + main_window + " | xwdtopnm 2>/dev/null | pnmtopng > '" + png_path + "'";
    return run_tool({"sh", "-c", command}, display).status == 0 && !read_file(png_path).empty();
}

std::string window_run::screenshot_ppm()
{
    const tool_result r =
        run_tool({"sh", "-c", "xwd -silent -id " + main_window + " | xwdtopnm 2>/dev/null | ppmtoppm"}, display);
    return r.status == 0 ? r.out : std::string();
}

std::string window_run::out() const
{
    // Reads the whole file as it stands, which may be incomplete while kelm is still running.
    return read_file(home.file("stdout"));
}

std::string window_run::err() const
{
    return read_file(home.file("stderr"));
}

} // namespace kelm_test
