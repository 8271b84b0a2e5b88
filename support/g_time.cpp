/*
 * Reads this process's user-mode CPU time through getrusage and builds a restartable stopwatch on
 * it; also sleeps through nanosleep.
 */
#include "g_time.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

int g_user_time_ms()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    long long total_ms = static_cast<long long>(usage.ru_utime.tv_sec) * 1000 + usage.ru_utime.tv_usec / 1000;
    // Broken down into days, hours, minutes, seconds and milliseconds within a month.
    long long ms = total_ms % 1000;
    long long seconds = total_ms / 1000;
    long long s = seconds % 60;
    long long m = (seconds / 60) % 60;
    long long h = (seconds / 3600) % 24;
    long long days = (seconds / 86400) % 31;
    return static_cast<int>((((days * 24 + h) * 60 + m) * 60 + s) * 1000 + ms);
}

g_chrono::g_chrono() : process(0), start_ms(0), accumulated_ms(0) {}

void g_chrono::Go()
{
    process = getpid();
    start_ms = g_user_time_ms();
}

int g_chrono::Stop()
{
    return g_user_time_ms() - start_ms;
}

int g_chrono::StopAndAdd()
{
    int elapsed = Stop();
    accumulated_ms += elapsed;
    // Restarting from a fresh reading makes the next Stop measure only the time after this call.
    start_ms = g_user_time_ms();
    return elapsed;
}

void usleep(int n)
{
    // Rounds down to whole milliseconds and adds one: n = 2500 sleeps 3 ms, n = 0 sleeps 1 ms.
    int ms = n / 1000 + 1;
    struct timespec req;
    req.tv_sec = ms / 1000;
    req.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // An interrupted nanosleep writes the remaining time back into req, so the loop resumes with
    // what is left.
    while (nanosleep(&req, &req) != 0) {
    }
}
