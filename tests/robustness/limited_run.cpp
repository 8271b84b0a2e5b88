#include "limited_run.h"

#include "kelm_test_util.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kelm_test {

limited_result run_kelm_limited(const std::string& dir, const std::vector<std::string>& args, int cpu_seconds)
{
    const char* program = kelm_program();
    const std::string out_path = dir + "/.kelm-stdout";
    const std::string err_path = dir + "/.kelm-stderr";
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("DISPLAY");
        struct rlimit cpu;
        cpu.rlim_cur = static_cast<rlim_t>(cpu_seconds);
        cpu.rlim_max = static_cast<rlim_t>(cpu_seconds + 5);
        setrlimit(RLIMIT_CPU, &cpu);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    wait4(pid, &status, 0, &usage);
    limited_result r;
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    r.peak_rss_kb = usage.ru_maxrss;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return r;
}

bool kelm_is_instrumented()
{
    return std::string(kelm_program()) != KELM_EXE;
}

} // namespace kelm_test
