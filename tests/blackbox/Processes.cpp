// Starting, watching and ending Xvfb and the game.
#include "Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// In a forked child: die with the test process, whatever way it ends, so
// that no server or game outlives a crashed or killed test.
void dieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
}

void redirect(int target, const char* path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, target);
        close(fd);
    }
}

std::optional<int> reap(pid_t pid, bool block)
{
    int status = 0;
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r != pid)
        return std::nullopt;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return std::nullopt;
}

// Asks politely, then insists; always reaps.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (reap(pid, false))
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    reap(pid, true);
}

}  // namespace

// KORVAN_PROGRAM runs the tests against another build of the program, for
// instance an installed one.
fs::path ProgramPath()
{
    const char* other = std::getenv("KORVAN_PROGRAM");
    return other && *other ? fs::path(other) : fs::path(KORVAN_BB_PROGRAM);
}
fs::path DataSource() { return KORVAN_BB_DATA; }

XServer::XServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe for Xvfb failed");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork for Xvfb failed");
    if (pid_ == 0) {
        dieWithParent(parent);
        close(fds[0]);
        redirect(1, "/dev/null");
        redirect(2, "/dev/null");
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        stop(pid_);
        throw std::runtime_error("Xvfb did not report a display number within 20 s (is the package xvfb installed?)");
    }
    number.pop_back();
    display_ = ":" + number;
}

XServer::~XServer() { stop(pid_); }

GameProcess::GameProcess(const std::string& display, Options options)
{
    char tmpl[] = "/tmp/korvan-bb-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot make a scratch folder");
    scratch_ = tmpl;
    work_ = scratch_ / options.folderName;
    fs::create_directories(work_);
    if (!fs::exists(DataSource() / "Sound" / "Click.wav"))
        throw std::runtime_error("no data files at " + DataSource().string());
    fs::copy(DataSource(), work_ / "Data", fs::copy_options::recursive);
    for (const auto& file : options.remove)
        if (!fs::remove(work_ / file))
            throw std::runtime_error("data file to remove not found: " + file);

    const fs::path alsa = scratch_ / "asound.conf";
    std::string config = options.alsaConfig;
    for (size_t at; (at = config.find("@SCRATCH@")) != std::string::npos;)
        config.replace(at, 9, scratch_.string());
    std::ofstream(alsa) << config;
    const fs::path runtime = scratch_ / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    // The environment of the test, with the display, the sound set-up and
    // the platform chosen here.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.starts_with("DISPLAY=") || v.starts_with("QT_QPA_PLATFORM=") || v.starts_with("ALSA_CONFIG_PATH=")
            || v.starts_with("XDG_RUNTIME_DIR=") || v.starts_with("WAYLAND_DISPLAY="))
            continue;
        env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("ALSA_CONFIG_PATH=" + alsa.string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    std::vector<char*> envp;
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string program = ProgramPath().string();
    const std::string out = (scratch_ / "stdout.txt").string();
    const std::string err = (scratch_ / "stderr.txt").string();
    const std::string dir = work_.string();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork for the game failed");
    if (pid_ == 0) {
        dieWithParent(parent);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        redirect(1, out.c_str());
        redirect(2, err.c_str());
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
}

GameProcess::~GameProcess()
{
    if (Running()) {
        kill(pid_, SIGKILL);
        reap(pid_, true);
    }
    std::error_code ec;
    if (!keep_)
        fs::remove_all(scratch_, ec);
}

std::optional<int> GameProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitCode_) {
        exitCode_ = reap(pid_, false);
        if (exitCode_ || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(10ms);
    }
    return exitCode_;
}

bool GameProcess::Running() { return !WaitForExit(0ms).has_value(); }

std::string GameProcess::Stderr() const
{
    std::ifstream in(scratch_ / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
