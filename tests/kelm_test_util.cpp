/*
 * Helpers for tests that start the kelm executable as a child process and inspect what it leaves
 * behind. scratch_dir makes a unique folder under the build tree, and its destructor removes it
 * with rm -rf. run_kelm starts the program chosen by kelm_program inside such a folder and sends
 * its streams to hidden files there. After the child ends, it reads those files back and deletes
 * them. The file helpers and mask_cpu_time prepare that output for exact comparisons.
 */
#include "kelm_test_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace kelm_test {

scratch_dir::scratch_dir()
{
    std::string root = std::string(KELM_BINARY_DIR) + "/test-scratch";
    // The result is ignored, so an existing root is fine; if the root cannot be made, mkdtemp
    // fails below and throws.
    mkdir(root.c_str(), 0755);
    std::string pattern = root + "/run-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a scratch folder under " + root);
    dir = buffer.data();
}

scratch_dir::~scratch_dir()
{
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

const char* kelm_program()
{
    const char* program = std::getenv("KELM_TEST_EXE");
    // An empty KELM_TEST_EXE counts as unset.
    return program && *program ? program : KELM_EXE;
}

run_result run_kelm(const std::string& dir, const std::vector<std::string>& args, int cpu_seconds)
{
    const char* program = kelm_program();
    std::string out_path = dir + "/.kelm-stdout";
    std::string err_path = dir + "/.kelm-stderr";
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        // Standard input comes from /dev/null, so the program cannot block waiting for input.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("DISPLAY");
        if (cpu_seconds > 0) {
            struct rlimit cpu;
            cpu.rlim_cur = static_cast<rlim_t>(cpu_seconds);
            // The soft limit raises SIGXCPU and the hard one kills; with cpu_seconds 10 these come
            // at 10 and 15 seconds of CPU time.
            cpu.rlim_max = static_cast<rlim_t>(cpu_seconds + 5);
            setrlimit(RLIMIT_CPU, &cpu);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv takes a path and does not search PATH; argv[0] is that path.
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    // Unlike waitpid, wait4 also fills in the child's resource use, including its peak resident
    // size.
    wait4(pid, &status, 0, &usage);
    run_result result;
    // A child killed by SIGKILL (9) gets status 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.peak_rss_kb = usage.ru_maxrss;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    // Removing the capture files leaves the folder with only what kelm wrote.
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_files(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (struct dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.push_back(name);
    }
    closedir(d);
    // readdir order is unspecified; sorting keeps listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string mask_cpu_time(const std::string& text)
{
    static const std::regex cpu("(CPU computing time: |Temps CPU de compilation: )[0-9.e+-]+ secondes");
    // $1 keeps the label, so only the number becomes <t>.
    return std::regex_replace(text, cpu, "$1<t> secondes");
}

std::string source_path(const std::string& relative)
{
    return std::string(KELM_SOURCE_DIR) + "/" + relative;
}

} // namespace kelm_test
