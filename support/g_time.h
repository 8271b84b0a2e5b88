// CPU stopwatch of a compilation and the millisecond sleep of the window's event loop.
#ifndef KELM_G_TIME_H
#define KELM_G_TIME_H

#include <sys/types.h>

class g_chrono {
public:
    g_chrono();
    // Records the current process and its user-mode CPU time as the start.
    void Go();
    // User-mode CPU milliseconds since Go; the stopwatch keeps running.
    int Stop();
    // Adds the time since Go to the accumulated total and restarts.
    int StopAndAdd();
    int Get() const { return start_ms; }
    int CumulGet() const { return accumulated_ms; }
    static int resolution() { return 1000; }

private:
    pid_t process;
    int start_ms;
    int accumulated_ms;
};

// User-mode CPU time of this process in milliseconds, wrapping after 31 days.
int g_user_time_ms();

// Suspends the calling thread for n / 1000 + 1 milliseconds.
void usleep(int n);

#endif
