// Running sway headless, the program on it, and its tools for looking and
// for input.
#include "Sway.h"

#include "Processes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <grp.h>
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

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each helper process is forked by spawn(), gets a process group of its own, the environment held
// in env_ and a log in the scratch folder. The constructor needs its order: folders and config
// first, then sway, then its socket names added to env_, and only then swaymsg and the pointer
// tool, which depend on them. Short-lived tools go through run(), while the pointer tool stays
// alive and answers line by line over two pipes. Window queries parse sway's JSON tree and
// pictures come from grim, so both ask the compositor afresh each time. The destructor ends the
// processes before it deletes the folder.
constexpr uid_t Nobody = 65534;

std::string readFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// When not root the ids are the caller's own, so the chown changes no owner.
void handOver(const fs::path& p, uid_t uid, gid_t gid)
{
    if (chown(p.c_str(), uid, gid) != 0)
        throw std::runtime_error("cannot hand " + p.string() + " to the compositor's user: " + std::strerror(errno));
}

// Relies on spawn() having made pid the leader of its own group, so that -pid reaches its children
// too. It allows about 2 s (100 × 20 ms) after SIGTERM before it kills, and leaves pid at -1 so
// that a second call does nothing.
void stopGroup(pid_t& pid)
{
    // Must come before the negation: kill(0) would signal the tests' own group, and a pid of -1
    // would turn into process 1.
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            // The leader is reaped, but children it left behind may still be in the group.
            kill(-pid, SIGKILL);
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Walks depth first and numbers only nodes with an app id, so order runs without gaps over the
// whole tree. Within one container the tiled nodes come before the floating ones, which therefore
// get the higher stacking numbers.
void collect(const QJsonObject& node, std::vector<SwayWindow>& out, int& order)
{
    if (node.contains("app_id") && !node.value("app_id").isNull()) {
        SwayWindow w;
        w.appId = node.value("app_id").toString().toStdString();
        w.title = node.value("name").toString().toStdString();
        auto rect = [](const QJsonObject& r) {
            return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                         r.value("height").toInt());
        };
        // The container's rectangle holds sway's borders around the
        // window's own surface, whose place in it is window_rect; the title
        // bar lies above the container.
        const QRect box = rect(node.value("rect").toObject());
        const QRect inner = rect(node.value("window_rect").toObject());
        // window_rect is relative to the container: a box at 100,50 with a window_rect of 388x300
        // at 2,0 gives a surface of 388x300 at 102,50.
        w.rect = QRect(box.topLeft() + inner.topLeft(), inner.size());
        const QRect deco = rect(node.value("deco_rect").toObject());
        // Only the top edge moves: with a 25 px title bar, a box from y 50 gets a frame from y 25
        // and the same bottom.
        w.frame = box.adjusted(0, -deco.height(), 0, 0);
        w.focused = node.value("focused").toBool();
        w.stacking = order++;
        out.push_back(w);
    }
    for (const char* list : {"nodes", "floating_nodes"})
        for (const auto& child : node.value(list).toArray())
            collect(child.toObject(), out, order);
}

}  // namespace

Sway::Sway(const std::string& output)
{
    // Both numbers must parse: "1366x768" gives 2, "1366x" gives 1 and throws.
    if (std::sscanf(output.c_str(), "%dx%d", &width_, &height_) != 2)
        throw std::invalid_argument("output size " + output);
    const bool root = geteuid() == 0;
    uid_ = root ? Nobody : getuid();
    gid_ = root ? Nobody : getgid();

    std::string tmpl = (fs::temp_directory_path() / "korvan-sway-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("no scratch folder");
    scratch_ = tmpl;
    // mkdtemp makes the folder for its owner alone; the other user must be able to enter and read
    // it. Writing stays limited to the subfolders handed over below.
    fs::permissions(scratch_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                  | fs::perms::others_read | fs::perms::others_exec);
    runtime_ = scratch_ / "runtime";
    for (const char* d : {"runtime", "home", "shots", "play"}) {
        fs::create_directory(scratch_ / d);
        handOver(scratch_ / d, uid_, gid_);
    }
    // A Wayland runtime folder is meant to be open to its owner only, so this one is closed again
    // after the hand-over.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);

    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before sway reads it. Position 0 0 makes layout coordinates equal to places on the output,
    // and the normal borders give windows the title bar that collect() measures.
    std::ofstream(scratch_ / "config") << "xwayland disable\n"
                                       << "output HEADLESS-1 resolution " << width_ << "x" << height_
                                       << " position 0 0 bg #404040 solid_color\n"
                                       << "default_border normal\n"
                                       << "default_floating_border normal\n"
                                       // A window the program asks to bring forward comes forward.
                                       << "focus_on_window_activation focus\n";
    std::ofstream(scratch_ / "asound.conf") << "";

    // Built from nothing instead of copied, so that a desktop session around the tests does not
    // leak its display or settings into the children.
    env_ = {"HOME=" + (scratch_ / "home").string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
            "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    for (const char* v : {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"})
        env_.push_back(v);
    sway_ = spawn({"sway", "-c", (scratch_ / "config").string()}, scratch_, "sway.log");

    // Ready once both its Wayland socket and its command socket are there
    // and it answers.
    std::string display, ipc;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        // sway picks the socket names itself, so they are found by looking in the folder, which
        // was empty before it started.
        for (const auto& e : fs::directory_iterator(runtime_)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock"))
                display = name;
            if (name.starts_with("sway-ipc."))
                ipc = e.path().string();
        }
        // Noticing an early end here reports it at once with the log, instead of after the full 15
        // s. The pid is reaped, so it must not be signalled later.
        if (waitpid(sway_, nullptr, WNOHANG) == sway_) {
            sway_ = -1;
            throw std::runtime_error("sway ended at start:\n" + Log());
        }
        if (!display.empty() && !ipc.empty())
            break;
        std::this_thread::sleep_for(30ms);
    }
    if (display.empty() || ipc.empty())
        throw std::runtime_error("sway did not open its sockets within 15 s:\n" + Log());
    env_.push_back("WAYLAND_DISPLAY=" + display);
    env_.push_back("SWAYSOCK=" + ipc);
    // A socket file can exist before anything answers on it; this round trip shows that commands
    // get through.
    if (run({"swaymsg", "-t", "get_version"}).find("sway") == std::string::npos)
        throw std::runtime_error("swaymsg gets no answer:\n" + Log());

    // Tools as built may lie where the other user cannot reach.
    const fs::path mouse = scratch_ / "wl-pointer";
    fs::copy_file(KORVAN_BB_WL_POINTER, mouse);
    int in = -1, out = -1;
    pointer_ = spawn({mouse.string(), std::to_string(width_), std::to_string(height_)}, scratch_,
                     "pointer.log", &in, &out);
    pointerIn_ = in;
    pointerOut_ = out;
    // The empty line sends nothing and only reads the tool's greeting, which would otherwise be
    // taken for the answer to the first command.
    if (pointer("") != "ready")
        throw std::runtime_error("the virtual pointer did not start: " + readFile(scratch_ / "pointer.log"));
}

Sway::~Sway()
{
    // Closing the pipes first gives the pointer tool an end of input. After that the clients go
    // before the compositor they are connected to.
    if (pointerIn_ >= 0)
        close(pointerIn_);
    if (pointerOut_ >= 0)
        close(pointerOut_);
    stopGroup(program_);
    stopGroup(pointer_);
    stopGroup(weston_);
    stopGroup(sway_);
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
}

// Returns right after the fork, so a program that cannot be started shows only as an exit status:
// 125 for the folder, 126 for the change of user, 127 for the exec. The caller must reap the pid
// and owns the pipe ends it asked for. Without a stdout pipe, stdout joins stderr in the log.
pid_t Sway::spawn(const std::vector<std::string>& argv, const fs::path& dir, const std::string& out,
                  int* stdinPipe, int* stdoutPipe)
{
    int in[2] = {-1, -1}, outPipe[2] = {-1, -1};
    // Close-on-exec keeps these ends out of children started later, which could otherwise hold a
    // pipe open after its owner closed it. The dup2 copies made in the child do not carry the
    // flag.
    if ((stdinPipe && pipe2(in, O_CLOEXEC) != 0) || (stdoutPipe && pipe2(outPipe, O_CLOEXEC) != 0))
        throw std::runtime_error("no pipe");
    const std::string log = (scratch_ / out).string();
    std::vector<std::string> env = env_;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child checks that it still has the same parent.
        if (getppid() != parent)
            _exit(127);
        // Opened before the change of user, because the scratch folder itself is not writable for
        // that user. Appending lets the many tool runs share one log.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            if (!stdoutPipe)
                dup2(fd, 1);
        }
        if (stdinPipe)
            dup2(in[0], 0);
        else {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        if (stdoutPipe)
            dup2(outPipe[1], 1);
        if (geteuid() == 0 && uid_ != 0) {
            // The order matters: once setuid has given up root, the groups can no longer be
            // changed.
            if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)
                _exit(126);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a change of user clears it
        if (chdir(dir.c_str()) != 0)
            _exit(125);
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // The search for the program uses the PATH of the test process, not the one in envp; envp
        // only becomes the new program's environment.
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (stdinPipe) {
        close(in[0]);
        *stdinPipe = in[1];
    }
    if (stdoutPipe) {
        // The parent must drop its copy of the write end, or run() would never see the end of the
        // output.
        close(outPipe[1]);
        *stdoutPipe = outPipe[0];
    }
    return pid;
}

// Runs a tool to its end and returns what it printed.
std::string Sway::run(const std::vector<std::string>& argv)
{
    // Only stdout is returned; stderr goes to tools.log. The exit status is not looked at, so a
    // tool that fails yields whatever it printed, perhaps nothing, and one that hangs is cut off
    // after 10 s.
    int out = -1;
    const pid_t pid = spawn(argv, scratch_, "tools.log", nullptr, &out);
    std::string text;
    char buffer[65536];
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        pollfd p{out, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The check for zero or less has to come first, since poll takes a negative timeout as
        // waiting without end.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out);
    // Needed after a timeout, so that the blocking waitpid is sure to return. A tool that has
    // already exited is not affected.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return text;
}

// One line out, one line back: each command's answer must be read before the next is sent, or
// answers and commands fall out of step.
std::string Sway::pointer(const std::string& line)
{
    if (!line.empty()) {
        const std::string l = line + "\n";
        if (write(pointerIn_, l.data(), l.size()) != static_cast<ssize_t>(l.size()))
            throw std::runtime_error("the virtual pointer has gone");
    }
    std::string answer;
    char c;
    for (;;) {
        pollfd p{pointerOut_, POLLIN, 0};
        // Reading byte by byte stops exactly at the newline. The 5 s bound holds for each byte,
        // not for the whole answer.
        if (poll(&p, 1, 5000) <= 0 || read(pointerOut_, &c, 1) != 1)
            throw std::runtime_error("the virtual pointer does not answer: " + readFile(scratch_ / "pointer.log"));
        if (c == '\n')
            return answer;
        answer += c;
    }
}

void Sway::NestWeston(int width, int height)
{
    // No animations: a window shows at once as it is, and goes at once.
    const fs::path config = scratch_ / "weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n[shell]\nanimation=none\nclose-animation=none\n"
                          << "startup-animation=none\n";
    // StartProgram() looks at this name to choose the display, so nesting has to come before it.
    // env_ keeps sway's display, which makes weston a client of sway and leaves swaymsg and grim
    // on sway.
    westonDisplay_ = "weston-nested";
    weston_ = spawn({"weston", "--backend=wayland-backend.so", "--use-pixman", "--width=" + std::to_string(width),
                     "--height=" + std::to_string(height), "--config=" + config.string(),
                     "--socket=" + westonDisplay_},
                    scratch_, "weston.log");
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!fs::exists(runtime_ / westonDisplay_)) {
        if (waitpid(weston_, nullptr, WNOHANG) == weston_) {
            weston_ = -1;
            throw std::runtime_error("weston ended at start:\n" + WestonLog());
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("weston did not open its socket within 15 s:\n" + WestonLog());
        std::this_thread::sleep_for(30ms);
    }
}

std::string Sway::WestonLog() const { return readFile(scratch_ / "weston.log"); }

void Sway::StartProgram()
{
    const fs::path play = scratch_ / "play";
    fs::copy(DataSource(), play / "Data", fs::copy_options::recursive);
    // The iterator does not yield play itself, which the constructor already handed over.
    for (const auto& e : fs::recursive_directory_iterator(play))
        handOver(e.path(), uid_, gid_);
    // The program as built may lie where the other user cannot reach.
    const fs::path program = scratch_ / "korvan-memo";
    // copy_file refuses an existing target, so a second start on the same object throws.
    fs::copy_file(ProgramPath(), program);
    // spawn() reads env_, so the program's settings are put there for this one call and taken out
    // again; the tools must go on talking to sway.
    const std::vector<std::string> saved = env_;
    env_.push_back("QT_QPA_PLATFORM=wayland");
    if (!westonDisplay_.empty()) {
        // Removed rather than just followed by a second entry, because a lookup normally takes the
        // first of two equal names.
        std::erase_if(env_, [](const std::string& v) { return v.starts_with("WAYLAND_DISPLAY="); });
        env_.push_back("WAYLAND_DISPLAY=" + westonDisplay_);
    }
    env_.push_back("ALSA_CONFIG_PATH=" + (scratch_ / "asound.conf").string());
    program_ = spawn({program.string()}, play, "program.log");
    env_ = saved;
}

// A zero bound still makes one non-blocking check, which also reaps an ended program and stores
// its exit code.
bool Sway::ProgramRunning() { return !WaitForExit(0ms).has_value(); }

std::optional<int> Sway::WaitForExit(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!exitCode_ && program_ > 0) {
        int status = 0;
        if (waitpid(program_, &status, WNOHANG) == program_) {
            // A signal is reported the way a shell does: exit 3 gives 3, signal 11 gives 139. The
            // value is kept, so later calls return it although the pid is gone.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            kill(-program_, SIGKILL);
            program_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(20ms);
    }
    return exitCode_;
}

std::string Sway::ProgramStderr() const { return readFile(scratch_ / "program.log"); }

std::vector<SwayWindow> Sway::Windows()
{
    // Output that does not parse gives an empty document and so an empty list, not an exception.
    const QJsonDocument tree = QJsonDocument::fromJson(QByteArray::fromStdString(run({"swaymsg", "-t", "get_tree"})));
    std::vector<SwayWindow> out;
    int order = 0;
    collect(tree.object(), out, order);
    return out;
}

std::optional<SwayWindow> Sway::Window(const std::string& title)
{
    // With two windows of the same title, the one lower in the stacking order is returned.
    for (const auto& w : Windows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

QImage Sway::Shot()
{
    // grim writes as the compositor's user, hence the folder handed over to it. If it writes no
    // file, the result is a null image.
    const fs::path file = scratch_ / "shots" / ("shot" + std::to_string(shots_++) + ".png");
    run({"grim", file.string()});
    QImage image(QString::fromStdString(file.string()));
    fs::remove(file);
    return image.convertToFormat(QImage::Format_RGB32);
}

std::string Sway::Keep(const std::string& name)
{
    // Lies outside the scratch folder, which goes with the object. A repeated name overwrites the
    // earlier picture.
    const fs::path kept = fs::path(KORVAN_BB_FAILURES).parent_path() / "shots" / (name + ".png");
    fs::create_directories(kept.parent_path());
    Shot().save(QString::fromStdString(kept.string()));
    return kept.string();
}

void Sway::pointerDoes(const std::string& line)
{
    if (const std::string answer = pointer(line); answer != "ok")
        throw std::runtime_error("the virtual pointer says: " + answer);
}

namespace {
std::string place(QPoint at) { return std::to_string(at.x()) + " " + std::to_string(at.y()); }
}  // namespace

void Sway::Click(QPoint at)
{
    pointerDoes("click " + place(at));
    // The pointer out of the way, at the output's lower left corner: the
    // pictures show the cursor.
    pointer("move 0 " + std::to_string(height_ - 1));
}

// Unlike Click(), this leaves the pointer where it is put, so a drag can be made of Move, Press,
// Move and Release.
void Sway::Move(QPoint at) { pointerDoes("move " + place(at)); }
void Sway::Press() { pointerDoes("press"); }
void Sway::Release() { pointerDoes("release"); }

void Sway::Key(const std::string& keys)
{
    // wtype takes a combination as modifiers held around one key. Its
    // keyboard is new to the seat each time: the program is given a moment
    // to take it up before the first key.
    std::vector<std::string> argv{"wtype", "-s", "400"};
    std::string rest = keys;
    std::vector<std::string> mods;
    // "ctrl+shift+n" leaves ctrl and shift in mods and n in rest; a lone "F1" skips the loop.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos;) {
        mods.push_back(rest.substr(0, plus));
        rest = rest.substr(plus + 1);
    }
    for (const auto& m : mods)
        argv.insert(argv.end(), {"-M", m});
    argv.insert(argv.end(), {"-k", rest});
    // Releases in reverse order, so that example ends in -M ctrl -M shift -k n -m shift -m ctrl.
    for (auto m = mods.rbegin(); m != mods.rend(); ++m)
        argv.insert(argv.end(), {"-m", *m});
    // Returns after wtype has ended, so a following look comes after the keys were sent.
    run(argv);
}

std::string Sway::Log() const { return readFile(scratch_ / "sway.log"); }
