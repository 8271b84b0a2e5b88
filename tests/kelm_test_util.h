// Helpers for tests that run the built kelm as a process in a scratch folder.
#ifndef KELM_TEST_UTIL_H
#define KELM_TEST_UTIL_H

#include <string>
#include <vector>

namespace kelm_test {

struct run_result {
    // Exit status, or 128 + the signal that ended the process.
    int status = -1;
    // The signal that ended the process, 0 when it exited.
    int signal = 0;
    long peak_rss_kb = 0;
    std::string out;
    std::string err;
};

// A fresh empty folder under the build tree, removed by the destructor.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// The kelm program the tests start: $KELM_TEST_EXE when set (the sanitizer
// pass points it at the instrumented build), else the one built beside them.
const char* kelm_program();

// Runs kelm with the arguments in folder dir, without a display; collects
// standard output, standard error and the exit status.
// With cpu_seconds > 0, SIGXCPU stops it after that much processor time.
run_result run_kelm(const std::string& dir, const std::vector<std::string>& args, int cpu_seconds = 0);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);
// Names of the regular files of a folder, sorted.
std::vector<std::string> list_files(const std::string& dir);
// Text with every "CPU computing time: ..." and "Temps CPU de compilation: ..." number masked.
std::string mask_cpu_time(const std::string& text);
// Path of a file of the source tree (tests/golden/..., examples/...).
std::string source_path(const std::string& relative);

} // namespace kelm_test

#endif
