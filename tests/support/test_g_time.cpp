/*
 * Checks the g_chrono stopwatch against processor time rather than wall time. A fresh stopwatch
 * reads zero, a busy loop between Go and Stop reads within a wide band, and a sleep barely moves
 * it. The file also checks that usleep waits at least a millisecond even when asked for zero.
 * Last, it checks that the message box returns at once when no display is set.
 */
#include "formspp.h"
#include "g_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>

TEST(GChrono, MeasuresUserCpuTime)
{
    g_chrono chrono;
    EXPECT_EQ(chrono.Get(), 0);
    EXPECT_EQ(chrono.CumulGet(), 0);
    EXPECT_EQ(g_chrono::resolution(), 1000);
    chrono.Go();
    // Burn 300 ms of processor time, however busy the machine is (the kernel
    // splits it between user and system time by sampling).
    volatile unsigned long sink = 0;
    // CLOCKS_PER_SEC ticks make one second, so 300 * CLOCKS_PER_SEC / 1000 is 300 ms of process
    // time; multiplying before dividing keeps the result from truncating to zero.
    std::clock_t until = std::clock() + 300 * CLOCKS_PER_SEC / 1000;
    while (std::clock() < until)
        for (int i = 0; i < 10000; ++i)
            sink = sink + static_cast<unsigned long>(i);
    int first = chrono.Stop();
    // The lower bound is 50 and not 300 because only part of the burnt time may be booked where
    // g_chrono reads it.
    EXPECT_GE(first, 50);
    EXPECT_LT(first, 5000);
    // The stopwatch keeps running after Stop.
    EXPECT_GE(chrono.Stop(), first);
}

TEST(GChrono, SleepDoesNotBurnCpu)
{
    g_chrono chrono;
    chrono.Go();
    auto before = std::chrono::steady_clock::now();
    usleep(50000);
    auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    // Asking for 51 rather than 50 expects usleep to overshoot its request by at least a
    // millisecond.
    EXPECT_GE(slept.count(), 51);
    EXPECT_LT(chrono.Stop(), 30);
}

TEST(GChrono, ShortSleepLastsAtLeastOneMillisecond)
{
    auto before = std::chrono::steady_clock::now();
    usleep(0);
    auto slept = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_GE(slept.count(), 1000);
}

TEST(MessageBox, ReturnsAtOnceWithoutDisplay)
{
    ASSERT_EQ(std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == 0, true)
        << "the suite runs without a display";
    EXPECT_EQ(kelm_display_available(), 0);
    auto before = std::chrono::steady_clock::now();
    fl_show_Smessages("ERROR: %s %n must not be read as a format\nsecond line");
    auto spent = std::chrono::steady_clock::now() - before;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(), 1000);
}
