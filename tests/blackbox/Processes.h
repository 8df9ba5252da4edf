// Child processes of the black-box tests: a private X server and the game
// itself, each killed when its owner goes away, also when the test fails or
// the test process dies.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Xvfb on a display number it picks itself (-displayfd), so that tests can
// run beside each other and beside other X servers.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// One run of the game in a working folder of its own that holds a copy of
// Data/. Output goes to files in that folder.
class GameProcess {
public:
    struct Options {
        // Name of the working folder inside the scratch folder; a long name
        // makes every full path the program reports long.
        std::string folderName = "play";
        // Data files (relative to the working folder) removed before start.
        std::vector<std::string> remove;
        // Contents of the ALSA configuration the program sees, with
        // @SCRATCH@ standing for the scratch folder. Empty: no sound device
        // at all.
        std::string alsaConfig;
    };

    GameProcess(const std::string& display, Options options);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit code once the process has ended within the time given; no
    // value while it still runs. A death by signal counts as code 128 + n.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();

    const std::filesystem::path& WorkDir() const { return work_; }
    std::string Stderr() const;
    // Keep the scratch folder after the run, for a look at a failure.
    void KeepFiles() { keep_ = true; }

private:
    std::filesystem::path scratch_;
    std::filesystem::path work_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    bool keep_ = false;
};

// Where the program and its data live, as the build tells us.
std::filesystem::path ProgramPath();
std::filesystem::path DataSource();
