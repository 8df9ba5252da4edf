// Keeps a test that hands the program a hostile file from hanging or from
// filling the machine's memory should the program regress: a test fails
// instead.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

class RunawayGuard {
public:
    // Once `bound` has passed, every named pipe that a reader waits on is
    // opened for writing and closed again, so that the reader's open returns
    // and its read finds the end; this goes on until the guard ends. A test
    // whose memory grows by more than `memory` bytes meanwhile is ended at
    // once, with a line saying why (a read of an endless file would go on
    // until the system kills something). A reader let go finds an empty
    // file, so the test fails on what the program then reports.
    explicit RunawayGuard(std::vector<std::filesystem::path> pipes,
                          std::chrono::milliseconds bound = std::chrono::seconds(5),
                          long long memory = 1LL << 30);
    ~RunawayGuard();
    RunawayGuard(const RunawayGuard&) = delete;
    RunawayGuard& operator=(const RunawayGuard&) = delete;

private:
    void watch();

    std::vector<std::filesystem::path> pipes_;
    std::chrono::milliseconds bound_;
    long long memory_;
    long long baseline_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
