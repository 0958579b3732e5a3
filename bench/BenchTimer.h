#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// Median time of repeated runs of one operation, in microseconds, after a warm-up.
inline double medianMicros(int runs, const std::function<void()>& op, int warmup = 20)
{
    for (int i = 0; i < warmup; ++i)
        op();
    std::vector<double> t;
    t.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        op();
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
    return t[t.size() / 2];
}

// Times of each run, in microseconds, in the order they ran.
inline std::vector<double> timesMicros(int runs, const std::function<void()>& op)
{
    std::vector<double> t;
    t.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        op();
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return t;
}

// The value below which the given share of the samples lie (0.5: the median).
inline double percentile(std::vector<double> v, double share)
{
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Interleaves two operations (A, B, A, B, ...) and returns the median of the ratios B/A of
// each pair: a drift of the machine (the disk's flush time, other load) touches both
// halves of a pair alike and cancels.
inline double pairedRatio(int runs, const std::function<void()>& a, const std::function<void()>& b, int warmup = 20)
{
    for (int i = 0; i < warmup; ++i) {
        a();
        b();
    }
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        a();
        const auto t1 = std::chrono::steady_clock::now();
        b();
        const auto t2 = std::chrono::steady_clock::now();
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
    }
    return percentile(ratios, 0.5);
}

inline void report(const char* name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}
