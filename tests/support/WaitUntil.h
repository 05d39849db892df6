// Polls a condition in real time, for tests of code that runs on other threads.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// True once `done` holds; false when `seconds` of real time pass first.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = 30)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
