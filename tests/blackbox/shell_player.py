# A player's game inside a full desktop shell, headless: GNOME Shell on
# Wayland and on X11 (in an Xvfb), KWin on Wayland, each with a 1366 x 768
# output. The player opens the info window from the menu, plays an easy
# game with the mouse to the high-score window, opens the help with F1 and
# chooses "Schwer"; the run is judged by what the shell knows (its windows,
# their places, the keyboard focus, the banners and the launch feedback it
# showed) and by what it shows (its own screenshots). Run it through shell-session.sh, which gives it a room of
# its own.
#   shell_player.py gnome-wayland|gnome-x11|kwin-wayland|kwin-xwayland PROGRAM DATA_DIR [PICTURES_DIR]

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from display_and_bus import Failure, check, game_folder, start_xvfb  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 1366, 768
TITLE = "Korvan-Memo"
HELP_TITLE = "Korvan-Memo Hilfe"
INFO_TITLE = "Korvan-Memo Info"
HIGHSCORE_TITLE = "Korvan-Memo Highscore"
# The windows' client areas and places in layout pixels, before the program
# fits them to a small screen.
START_CLIENT = (388, 243)
STARTEN = (72 + 122, 120 + 17)
EASY_CELLS, HARD_CELLS = 4, 6
NUMBERED = re.compile(r" <\d+>\u200e?$")
# How long a state may take to come about on a loaded machine.
BOUND = 30


def poll(bound, done, every=0.05):
    """Asks done() every `every` seconds until it gives a true value (which
    is returned) or `bound` seconds have passed (None)."""
    end = time.monotonic() + bound
    while True:
        value = done()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(every)


# ---------------------------------------------------------------- pictures

class Picture:
    """A screenshot or reference picture as rows of RGB bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_pixbuf(pixbuf):
        w, h, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
        n = pixbuf.get_n_channels()
        data = pixbuf.get_pixels()
        rows = bytearray()
        for y in range(h):
            row = data[y * stride:y * stride + n * w]
            if n == 3:
                rows += row
            else:
                rgb = bytearray(3 * w)
                rgb[0::3], rgb[1::3], rgb[2::3] = row[0::n], row[1::n], row[2::n]
                rows += rgb
        return Picture(w, h, bytes(rows))

    @staticmethod
    def load(path, size=None):
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
        if size:
            pixbuf = pixbuf.scale_simple(size[0], size[1], GdkPixbuf.InterpType.BILINEAR)
        return Picture.from_pixbuf(pixbuf)

    def save(self, path):
        GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(self.rgb), GdkPixbuf.Colorspace.RGB, False, 8,
                                        self.width, self.height, 3 * self.width).savev(path, "png", [], [])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def gray(self, x, y):
        r, g, b = self.pixel(x, y)
        return (r * 11 + g * 16 + b * 5) // 32

    def difference(self, reference, left, top, step=3):
        """Mean difference per channel (0 ... 255) of the reference picture
        and the part of this one at left, top, on every step-th pixel; 255
        where the part leaves the picture."""
        if left < 0 or top < 0 or left + reference.width > self.width or top + reference.height > self.height:
            return 255.0
        total = count = 0
        for y in range(1, reference.height - 1, step):
            row = 3 * ((top + y) * self.width + left)
            ref = 3 * y * reference.width
            for x in range(1, reference.width - 1, step):
                a, b = row + 3 * x, ref + 3 * x
                total += (abs(self.rgb[a] - reference.rgb[b]) + abs(self.rgb[a + 1] - reference.rgb[b + 1])
                          + abs(self.rgb[a + 2] - reference.rgb[b + 2]))
                count += 3
        return total / count


SAME_PICTURE = 14.0


class Cards:
    """The back and the faces as the program shows them at a cell's size."""

    def __init__(self, data):
        self.data = data
        self.sized = {}

    def at(self, size):
        if size not in self.sized:
            pics = os.path.join(self.data, "Pics")
            self.sized[size] = [Picture.load(os.path.join(pics, "leer.jpg"), size)] + [
                Picture.load(os.path.join(pics, "Produkte", "%02d.jpg" % k), size) for k in range(1, 19)]
        return self.sized[size]

    def look(self, shot, cell):
        """('back', 0), ('face', pair) or ('other', 0) for what the cell
        (x, y, w, h) shows, with the nearest difference."""
        x, y, w, h = cell
        refs = self.at((w, h))
        best, kind, pair = shot.difference(refs[0], x, y), "back", 0
        for k in range(1, 19):
            d = shot.difference(refs[k], x, y)
            if d < best:
                best, kind, pair = d, "face", k
        if best >= SAME_PICTURE:
            kind, pair = "other", 0
        return kind, pair, best


# ---------------------------------------------------------------- the shells

class Shell:
    """What every shell gives the player: its windows, pictures of its
    output, a mouse and keys. Subclasses start the shell itself."""

    wayland = True
    name = ""

    def __init__(self, scratch):
        self.scratch = scratch
        self.procs = []
        self.logs = []
        self.shots = 0

    def log_file(self, name):
        f = open(os.path.join(self.scratch, name), "w")
        self.logs.append(f)
        return f

    def spawn(self, args, env, log, **kw):
        p = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        for f in self.logs:
            f.close()

    def log(self, name):
        try:
            with open(os.path.join(self.scratch, name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def click(self, x, y):
        self.move(x, y)
        # Time for the window under the pointer to learn it entered, before
        # the button comes.
        time.sleep(0.05)
        self.button(True)
        self.button(False)

    def program_env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        return env


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def bus_call(bus, name, path, iface, method, args=None, reply=None, timeout=10000):
    return bus.call_sync(name, path, iface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, timeout, None)


def has_owner(bus, name):
    return bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)").unpack()[0]


EXTENSION_ID = "korvan-watch@korvan.test"

LEGACY_HEAD = """const { Clutter, Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;
"""
LEGACY_TAIL = """
function init() {
    return new Watch();
}
"""
MODULE_HEAD = """import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
"""
MODULE_TAIL = """
export default class WatchExtension extends Extension {
    enable() {
        this._watch = new Watch();
        this._watch.enable();
    }

    disable() {
        this._watch.disable();
        this._watch = null;
    }
}
"""

KEYVALS = {"Escape": 0xff1b, "Return": 0xff0d, "F1": 0xffbe, "F10": 0xffc7, "Right": 0xff53,
           "Left": 0xff51, "Down": 0xff54, "Up": 0xff52, "Tab": 0xff09}


class Gnome(Shell):
    """GNOME Shell, on a headless virtual monitor (Wayland) or in an Xvfb
    (X11), with the test's extension for windows, events and input."""

    def __init__(self, scratch, wayland):
        super().__init__(scratch)
        self.wayland = wayland
        self.name = "GNOME Shell (%s)" % ("Wayland" if wayland else "X11")
        self.bus = session_bus()
        version = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout
        self.major = int(re.search(r"(\d+)", version).group(1))
        self.install_extension()
        env = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_DESKTOP="gnome",
                   XDG_SESSION_TYPE="wayland" if wayland else "x11", GNOME_SHELL_SESSION_MODE="user")
        log = self.log_file("shell.log")
        if wayland:
            self.socket = "korvan-gnome"
            self.spawn(["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
                        "%dx%d" % (WIDTH, HEIGHT), "--wayland-display", self.socket], env, log)
        else:
            xvfb = []
            self.display = start_xvfb(xvfb, "%dx%d" % (WIDTH, HEIGHT), own_session=True, make_current=False)
            self.procs.extend(xvfb)
            env["DISPLAY"] = self.display
            self.spawn(["gnome-shell", "--x11", "--replace"], env, log)
        check(poll(BOUND, lambda: self.alive() and has_owner(self.bus, "org.korvan.ShellWatch"), 0.1),
              "%s did not come up with the test's extension within %d s; its log:\n%s"
              % (self.name, BOUND, self.log("shell.log")[-12000:]))
        # Pictures of the screen are given only to the shell's own
        # screenshot tool, known by its bus name.
        got = bus_call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "RequestName", GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)").unpack()[0]
        check(got == 1, "could not own the screenshot tool's bus name (answer %d)" % got)
        # The shell opens it once its start-up has settled, which may come
        # after the extension is up.
        def closed():
            if self.state()["overview"]:
                self.watch("HideOverview")
                return False
            return poll(1, lambda: self.state()["overview"], 0.1) is None
        check(poll(BOUND, closed, 0.2), "the overview did not close")
        # The shell's notices come within its start-up; none for a second
        # and they are through.
        check(poll(BOUND, lambda: self.watch("ClearBanners", None, "(i)").unpack()[0] == 0
                   and poll(1, lambda: self.watch("ClearBanners", None, "(i)").unpack()[0], 0.1) is None, 0.1),
              "the shell's own notices did not end")

    def alive(self):
        check(self.procs[-1].poll() is None, "%s ended; its log:\n%s" % (self.name, self.log("shell.log")[-12000:]))
        return True

    def install_extension(self):
        folder = os.path.join(os.environ["XDG_DATA_HOME"], "gnome-shell", "extensions", EXTENSION_ID)
        os.makedirs(folder)
        with open(os.path.join(HERE, "shell-watch", "watch.js")) as f:
            body = f.read()
        # The shell warns once per user that it has no lock screen without
        # its display manager; the banner would lie over the windows.
        with open(os.path.join(os.environ["XDG_DATA_HOME"], "gnome-shell", "lock-warning-shown"), "w"):
            pass
        modules = self.major >= 45
        with open(os.path.join(folder, "extension.js"), "w") as f:
            f.write((MODULE_HEAD if modules else LEGACY_HEAD) + body + (MODULE_TAIL if modules else LEGACY_TAIL))
        with open(os.path.join(folder, "metadata.json"), "w") as f:
            json.dump({"uuid": EXTENSION_ID, "name": "Korvan-Memo test watch",
                       "description": "Windows, banners and input for the black-box tests",
                       "shell-version": [str(self.major)]}, f)
        for schema, key, value in [
                ("org.gnome.shell", "enabled-extensions", "['%s']" % EXTENSION_ID),
                ("org.gnome.shell", "disable-extension-version-validation", "true"),
                ("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"),
                ("org.gnome.desktop.interface", "enable-animations", "false"),
                ("org.gnome.desktop.session", "idle-delay", "uint32 0"),
                ("org.gnome.desktop.screensaver", "lock-enabled", "false")]:
            r = subprocess.run(["gsettings", "set", schema, key, value], capture_output=True, text=True)
            check(r.returncode == 0, "gsettings set %s %s: %s" % (schema, key, r.stderr))

    def watch(self, method, args=None, reply=None):
        return bus_call(self.bus, "org.korvan.ShellWatch", "/org/korvan/ShellWatch", "org.korvan.ShellWatch",
                        method, args, reply)

    def state(self):
        return json.loads(self.watch("Windows", None, "(s)").unpack()[0])

    def windows(self):
        out = []
        for w in self.state()["windows"]:
            # Normal windows and dialogs (Meta.WindowType 0, 3, 4): no menus,
            # no surfaces of the shell's own.
            if not w["shown"] or w["type"] not in (0, 3, 4):
                continue
            out.append(dict(title=w["title"], frame=tuple(w["frame"]), surface=tuple(w["client"]),
                            focused=w["focused"], attention=w["attention"]))
        return out

    def events(self):
        return json.loads(self.watch("Events", None, "(s)").unpack()[0])

    def launch_feedback(self):
        return self.state()["launchFeedback"]

    def shot(self):
        self.shots += 1
        path = os.path.join(self.scratch, "shot-%d.png" % self.shots)
        ok, used = bus_call(self.bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                            "org.gnome.Shell.Screenshot", "Screenshot", GLib.Variant("(bbs)", (False, False, path)),
                            "(bs)").unpack()
        check(ok, "the shell took no screenshot")
        picture = Picture.load(used)
        os.unlink(used)
        return picture

    def move(self, x, y):
        self.watch("Move", GLib.Variant("(ii)", (x, y)))

    def button(self, down):
        self.watch("Button", GLib.Variant("(b)", (down,)))

    def key(self, name):
        self.watch("Key", GLib.Variant("(u)", (KEYVALS[name],)))
        return False

    def program_env(self):
        env = super().program_env()
        env.update(XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland" if self.wayland else "x11")
        if self.wayland:
            env.pop("DISPLAY", None)
            env.update(WAYLAND_DISPLAY=self.socket)
        else:
            env.pop("WAYLAND_DISPLAY", None)
            env.update(DISPLAY=self.display)
        return env



# The windows as a KWin script sees them; KWin 5 and 6 name the list and its
# members differently. The script prints one line that the run finds in
# KWin's output by its mark.
KWIN_LIST = """var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
var out = [];
for (var i = 0; i < list.length; ++i) {
    var w = list[i];
    var f = w.frameGeometry;
    var c = w.clientGeometry;
    if (!c && w.clientSize)
        c = {x: f.x + w.clientPos.x, y: f.y + w.clientPos.y, width: w.clientSize.width, height: w.clientSize.height};
    if (!c)
        c = f;
    out.push({title: String(w.caption), frame: [f.x, f.y, f.width, f.height], client: [c.x, c.y, c.width, c.height],
              focused: !!w.active, normal: !!w.normalWindow, dialog: !!w.dialog, minimized: !!w.minimized,
              hidden: !!w.hidden});
}
print("%s " + JSON.stringify(out));
"""

# Linux key codes for KWin's fake keyboard.
KEYCODES = {"Escape": 1, "Return": 28, "F1": 59, "F10": 68, "Right": 106, "Left": 105, "Down": 108, "Up": 103,
            "Tab": 15}


class KWin(Shell):
    """KWin on Wayland with Xwayland, its one output a window of an Xvfb
    of the output's size (its X11 windowed backend); input through its
    fake-input protocol (a small client of the tests' own), pictures from
    that Xvfb, windows through its scripting."""

    def __init__(self, scratch, x11_program=False):
        super().__init__(scratch)
        # The program on Wayland, or through the shell's Xwayland as an X11
        # client.
        self.wayland = not x11_program
        self.name = "KWin (Wayland%s)" % (", the program on Xwayland" if x11_program else "")
        self.bus = session_bus()
        self.scripts = 0
        # The pictures: KWin 6's screenshot interface needs OpenGL
        # compositing, which a virtual output without a render node never
        # gets (it composites with QPainter). KWin draws what a player sees,
        # frames, shadows and all, into its window in the Xvfb instead,
        # whatever it composites with; that window is the Xvfb's whole
        # screen.
        xvfb = []
        self.host = start_xvfb(xvfb, "%dx%d" % (WIDTH, HEIGHT), own_session=True, make_current=False)
        self.procs.extend(xvfb)
        # The packaged binary carries a file capability that a container
        # may refuse; a copy has none. Its name stays kwin_wayland: KWin 6
        # loads its own Qt platform only into a program of that name.
        kwin = os.path.join(scratch, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        self.socket = "korvan-kwin"
        env = dict(os.environ, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", XDG_SESSION_TYPE="wayland",
                   XDG_CURRENT_DESKTOP="KDE", DISPLAY=self.host)
        for k in [k for k in env if k.startswith("QT_")]:
            del env[k]
        self.spawn([kwin, "--x11-display", self.host, "--width", str(WIDTH), "--height", str(HEIGHT),
                    "--xwayland", "--socket", self.socket, "--no-lockscreen"], env, self.log_file("shell.log"))
        check(poll(BOUND, lambda: self.alive() and has_owner(self.bus, "org.kde.KWin") and self.output_shown(), 0.1),
              "KWin did not come up with its output shown in the Xvfb within %d s; its log:\n%s"
              % (BOUND, self.log("shell.log")[-6000:]))
        tool = os.environ.get("KORVAN_KWIN_INPUT") or os.path.join(HERE, "kwin-input")
        self.input = subprocess.Popen([tool], env=dict(os.environ, WAYLAND_DISPLAY=self.socket),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                      start_new_session=True)
        self.procs.append(self.input)
        check(self.input.stdout.readline().strip() == "ready", "the fake input client did not start")

    def alive(self):
        check(self.procs[-1].poll() is None, "KWin ended; its log:\n%s" % self.log("shell.log")[-6000:])
        return True

    def output_shown(self):
        """Whether KWin's output window covers the Xvfb's screen, mapped."""
        tree = subprocess.run(["xwininfo", "-display", self.host, "-root", "-children"], capture_output=True,
                              text=True).stdout
        return re.search(r"\s%dx%d\+0\+0\s" % (WIDTH, HEIGHT), tree) is not None

    def windows(self):
        self.scripts += 1
        mark = "KORVAN-WINDOWS-%d" % self.scripts
        path = os.path.join(self.scratch, "list-%d.js" % self.scripts)
        with open(path, "w") as f:
            f.write(KWIN_LIST % mark)
        plugin = "korvan-list-%d" % self.scripts
        number = bus_call(self.bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                          GLib.Variant("(ss)", (path, plugin)), "(i)").unpack()[0]
        for script in ("/Scripting/Script%d" % number, "/%d" % number):
            try:
                bus_call(self.bus, "org.kde.KWin", script, "org.kde.kwin.Script", "run")
                break
            except GLib.Error:
                continue
        line = poll(10, lambda: next((l for l in self.log("shell.log").splitlines() if mark + " " in l), None), 0.02)
        bus_call(self.bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                 GLib.Variant("(s)", (plugin,)))
        check(line, "KWin's script gave no window list")
        out = []
        for w in json.loads(line.split(mark + " ", 1)[1]):
            if (w["normal"] or w["dialog"]) and not w["minimized"] and not w["hidden"]:
                out.append(dict(title=w["title"], frame=tuple(w["frame"]), surface=tuple(w["client"]),
                                focused=w["focused"]))
        return out

    def shot(self):
        # The Xvfb's screen as raw RGB; the pointer, an X cursor of the
        # Xvfb's, is not in it, as it was not in KWin's own screenshots.
        raw = subprocess.run(["import", "-display", self.host, "-window", "root", "-depth", "8", "rgb:-"],
                             capture_output=True, timeout=20)
        check(raw.returncode == 0 and len(raw.stdout) == 3 * WIDTH * HEIGHT,
              "no picture of KWin's output from the Xvfb (%d bytes): %s"
              % (len(raw.stdout), raw.stderr.decode(errors="replace").strip()))
        return Picture(WIDTH, HEIGHT, raw.stdout)

    def send(self, line):
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        answer = self.input.stdout.readline().strip()
        check(answer == "ok", "the fake input client answered %r to %r" % (answer, line))

    def move(self, x, y):
        self.send("move %d %d" % (x, y))

    def button(self, down):
        self.send("press" if down else "release")

    def key(self, name):
        self.send("key %d" % KEYCODES[name])
        return False

    def program_env(self):
        env = super().program_env()
        env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE")
        if self.wayland:
            env.pop("DISPLAY", None)
            env.update(WAYLAND_DISPLAY=self.socket)
            return env
        # The room's /tmp holds two X displays: the Xvfb that shows KWin's
        # output and the shell's Xwayland, which KWin starts with an
        # authority file in the runtime folder.
        host = "X" + self.host[1:]
        sockets = poll(BOUND, lambda: [n for n in os.listdir("/tmp/.X11-unix") if n.startswith("X") and n != host])
        check(sockets, "KWin's Xwayland did not come up")
        auth = [os.path.join(os.environ["XDG_RUNTIME_DIR"], n) for n in os.listdir(os.environ["XDG_RUNTIME_DIR"])
                if n.startswith("xauth_")]
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=":" + sockets[0][1:], QT_QPA_PLATFORM="xcb")
        if auth:
            env.update(XAUTHORITY=auth[0])
        return env


# ---------------------------------------------------------------- the game

def rect_text(r):
    return "%dx%d at %d,%d" % (r[2], r[3], r[0], r[1])


class Player:
    """The program in the shell, played as a person would."""

    def __init__(self, shell, program, data, pictures):
        self.shell = shell
        self.cards = Cards(data)
        self.pictures = pictures
        self.failures = []
        work, alsa = game_folder(shell.scratch, data)
        env = shell.program_env()
        env.update(ALSA_CONFIG_PATH=alsa)
        if shell.wayland:
            # The requests the program makes of the compositor, activation
            # tokens among them.
            env.update(WAYLAND_DEBUG="client")
        self.started = time.monotonic() * 1000
        self.game = shell.spawn([program], env, shell.log_file("program.log"), cwd=work)
        # Activation tokens asked for and used up to the last window opened.
        self.tokens = (0, 0)
        # The most windows of one title seen at once, and every title seen.
        self.titles = set()
        self.most = {}

    # --- what the shell knows

    def windows(self):
        ws = [w for w in self.shell.windows() if w["title"].startswith(TITLE)]
        count = {}
        for w in ws:
            self.titles.add(w["title"])
            # A shell numbers a window whose caption another window has
            # ("Korvan-Memo <2>", with a left-to-right mark on KWin): the
            # window is still the one of that caption.
            w["title"] = NUMBERED.sub("", w["title"])
            count[w["title"]] = count.get(w["title"], 0) + 1
        for t, n in count.items():
            self.most[t] = max(self.most.get(t, 0), n)
        return ws

    def window(self, title, also=None):
        for w in self.windows():
            if w["title"] == title and (also is None or also(w)):
                return w
        return None

    def describe(self):
        text = "".join("\n  \"%s\" %s%s" % (w["title"], rect_text(w["frame"]), ", has the keyboard" if w["focused"]
                                            else "") for w in self.windows())
        if self.game.poll() is not None:
            text += "\n  the program has ended with %d; its output:\n%s" % (
                self.game.returncode, self.shell.log("program.log")[-3000:])
        return text or " none"

    def fail(self, what):
        self.keep("failure-%d" % (len(self.failures) + 1))
        raise Failure(what + "\nwindows:" + self.describe())

    def expect(self, condition, what):
        """A check whose failure is noted and the game goes on, so that one
        run shows every point that fails."""
        if not condition and what not in self.failures:
            self.failures.append(what)
            print("FAILED: " + what, flush=True)
        return condition

    def wait_for(self, title, what, also=None, bound=BOUND, rest=0.2):
        w = poll(bound, lambda: self.window(title, also))
        if not w:
            self.fail("expected %s (\"%s\") to show" % (what, title))
        # A window may be moved right after it maps (on X11 the program
        # places it itself): its place once two looks agree.
        last = [w]

        def settled():
            now = self.window(title, also)
            same = now and now["frame"] == last[0]["frame"]
            last[0] = now or last[0]
            return same and now
        return poll(max(5, 4 * rest), settled, rest) or last[0]

    def keep(self, name):
        if self.pictures:
            os.makedirs(self.pictures, exist_ok=True)
            shot = self.shell.shot()
            shot.save(os.path.join(self.pictures, "%s-%s.png" % (self.shell.tag, name)))
            return shot
        return None

    # --- where things are

    def client(self, w, rows):
        """The client area of window w (below its title bar and menu line,
        where the program draws one), found from its bottom: the client area
        is `rows` layout pixels high at the program's scale."""
        x, y, width, height = w["surface"]
        return x, y + height - round(rows * self.scale), width, round(rows * self.scale)

    def menu_line(self, w, shot, client_top):
        """The row to click the menu line at, and the centres of its titles:
        the runs of dark letters on the light line just above the client
        area. The line is 20 pixels high or more; its letters lie in the
        rows 4 to 18 above the client area."""
        x, _, width, _ = w["surface"]
        rows = range(client_top - 18, client_top - 3)
        bar = shot.gray(x + 3, client_top - 3)
        centres, start, last = [], -1, -10
        for cx in range(x + 4, x + width - 4):
            if not any(shot.gray(cx, cy) < bar - 60 for cy in rows):
                continue
            if cx - last > 7:
                if start >= 0:
                    centres.append((start + last) // 2)
                start = cx
            last = cx
        if start >= 0:
            centres.append((start + last) // 2)
        return client_top - 11, centres

    def cells(self, client, grid):
        cx, cy = client[0], client[1]
        s = self.scale
        out = []
        for i in range(grid * grid):
            x, y = 10 + 117 * (i % grid), 10 + 117 * (i // grid)
            left, top = round(s * x), round(s * y)
            out.append((cx + left, cy + top, round(s * (x + 100)) - left, round(s * (y + 100)) - top))
        return out

    # --- checks shared by every window the player opens

    def activation(self):
        """Tokens asked for and tokens used, from the program's requests.
        Wayland's debug output names an object "name@id" with Debian 12's
        libwayland (1.21) and "name#id" with Debian 13's (1.23)."""
        log = self.shell.log("program.log")
        return (len(re.findall(r"-> xdg_activation_v1[@#]\d+\.get_activation_token\(", log)),
                len(re.findall(r"-> xdg_activation_v1[@#]\d+\.activate\(", log)))

    def opened(self, w, what):
        """A window the player has just opened: it has the keyboard, the shell
        did not turn a request of the program into a banner, and no launch
        is left waiting (a busy cursor)."""
        title = w["title"]
        self.expect(poll(10, lambda: (self.window(title) or {}).get("focused")),
                    "%s has the keyboard once it shows" % what)
        # Banners and launch feedback are what the test's extension tells of
        # GNOME Shell; KWin has neither to tell.
        if hasattr(self.shell, "events"):
            def banners():
                return [e for e in self.shell.events() if e["time"] >= self.started and
                        (e["kind"] in ("attention", "urgent") and e["title"].startswith(TITLE) or e["kind"] == "banner")]
            self.expect(not banners(), "the shell showed no banner and marked no window for attention by %s; it did: %s"
                        % (what, banners()))
        if hasattr(self.shell, "launch_feedback"):
            # An activation token asked for and never used keeps the busy
            # cursor up until the shell gives up on it, after many seconds.
            self.expect(poll(5, lambda: self.shell.launch_feedback() == 0),
                        "no launch feedback (busy cursor) remains 5 s after %s; %d remain"
                        % (what, self.shell.launch_feedback()))
        if self.shell.wayland:
            # Counted since the window opened before, so that each step is
            # judged on its own.
            before = self.tokens

            def since():
                now = self.activation()
                return now[0] - before[0], now[1] - before[1]
            asked, used = poll(5, lambda: (lambda d: d[0] == d[1] and d)(since())) or since()
            self.tokens = self.activation()
            self.expect(asked == used, "every activation token asked for is used by %s: %d asked for, %d used"
                        % (what, asked, used))
        self.expect(self.most.get(title, 0) <= 1, "one window titled \"%s\" at a time; seen %d"
                    % (title, self.most.get(title, 0)))
        numbered = sorted(t for t in self.titles if NUMBERED.search(t))
        self.expect(not numbered, "no window numbered by the shell for a caption another window has: %s"
                    % numbered)

    def whole_on_screen(self, w, what):
        x, y, width, height = w["frame"]
        self.expect(x >= 0 and y >= 0 and x + width <= WIDTH and y + height <= HEIGHT,
                    "%s lies whole on the %dx%d output: %s" % (what, WIDTH, HEIGHT, rect_text(w["frame"])))

    def own_title_bar(self, w, client_top, what):
        """Where the program draws the title bar itself, it shows the caption
        and nothing else: no button at its right end."""
        x, y, width, _ = w["surface"]
        # The program draws one only on Wayland, and only where the
        # compositor leaves the frame to it (it offers no server-side
        # decoration, or the program's requests show none granted); a
        # menu line alone is under 30 pixels high and the bar adds 30.
        granted = re.search(r"zxdg_toplevel_decoration_v1[@#]\d+\.configure\(2\)", self.shell.log("program.log"))
        if not self.shell.wayland or granted or client_top - y < 40:
            return
        rows = range(y + 4, y + 24)
        found = {}

        def drawn():
            shot = self.shell.shot()
            bar = shot.gray(x + 3, y + 3)
            found["marks"] = [(cx, cy) for cx in range(x + width - 80, x + width - 3) for cy in rows
                              if abs(shot.gray(cx, cy) - bar) > 60]
            found["caption"] = [(cx, cy) for cx in range(x + width // 2 - 40, x + width // 2 + 40) for cy in rows
                                if abs(shot.gray(cx, cy) - bar) > 60]
            return found["caption"] and not found["marks"]
        # The bar is drawn anew as its window gains the keyboard.
        poll(5, drawn, 0.2)
        self.expect(found["caption"], "the title bar the program draws on %s shows its caption" % what)
        self.expect(not found["marks"], "the title bar the program draws on %s has no buttons at its right end; %d "
                    "marks there, the first at %s" % (what, len(found["marks"]), found["marks"][:1]))

    # --- the game

    def play(self):
        start = self.wait_for(TITLE, "the start window")
        self.scale = round(start["surface"][2] * 100 / START_CLIENT[0]) / 100
        start = poll(10, lambda: self.window(TITLE, lambda w: w["focused"])) or start
        self.opened(start, "the start window")
        client = self.client(start, START_CLIENT[1])
        # Its background drawn: dark below the light menu line (a window
        # not drawn yet is dark all over).
        poll(10, lambda: (lambda s: s.gray(client[0] + 5, client[1] + 5) < 200
                          and s.gray(client[0] + 5, client[1] - 3) > 180)(self.shell.shot()))
        self.keep("start")
        self.own_title_bar(start, client[1], "the start window")

        # "?" > "Info", the last item of the last menu.
        self.menu(start, client[1], 2, ("Up",))
        info = self.wait_for(INFO_TITLE, "the info window")
        self.opened(info, "\"Info\"")
        self.whole_on_screen(self.window(INFO_TITLE), "the info window")
        self.keep("info")
        self.shell.key("Escape")
        if not poll(10, lambda: not self.window(INFO_TITLE)):
            self.fail("expected Escape to close the info window")
        start = poll(10, lambda: self.window(TITLE, lambda w: w["focused"])) or start

        # "Starten"
        easy_width = round(476 * self.scale)
        wide = lambda w: w["frame"][2] >= easy_width - 40
        # X drops a click that comes too soon after a window maps: once more
        # where nothing came of it.
        for _ in range(3):
            self.shell.click(client[0] + round(STARTEN[0] * self.scale), client[1] + round(STARTEN[1] * self.scale))
            if poll(10, lambda: self.window(TITLE, wide)):
                break
        game = self.wait_for(TITLE, "the game window", wide)
        self.opened(game, "\"Starten\"")
        gclient = self.game_client(game)
        cells = self.cells(gclient, EASY_CELLS)
        self.expect_backs(cells, "the easy board")
        self.whole_on_screen(self.window(TITLE), "the game window")
        self.own_title_bar(game, gclient[1], "the game window")

        self.play_to_the_end(cells, 8, game)
        score = self.wait_for(HIGHSCORE_TITLE, "the high-score window", bound=BOUND)
        self.opened(score, "the end of the game")
        self.whole_on_screen(self.window(HIGHSCORE_TITLE), "the high-score window")
        self.keep("highscore")
        self.shell.key("Escape")
        if not poll(10, lambda: not self.window(HIGHSCORE_TITLE)):
            self.fail("expected Escape to close the high-score window")

        # The help, by its key.
        poll(10, lambda: (self.window(TITLE) or {}).get("focused"))
        self.shell.key("F1")
        help = self.wait_for(HELP_TITLE, "the help window")
        self.opened(help, "F1")
        self.whole_on_screen(self.window(HELP_TITLE), "the help window")
        self.keep("help")
        self.shell.key("Escape")
        if not poll(10, lambda: not self.window(HELP_TITLE)):
            self.fail("expected Escape to close the help window")

        # "Schwer" from the game window's menu, by keys.
        before = poll(10, lambda: self.window(TITLE, lambda w: w["focused"])) or self.window(TITLE)
        # A click opens the menu "Schwierigkeitsgrad"; Up picks its last item.
        self.menu(before, self.game_client(before)[1], 1, ("Up",))
        hard_width = round(711 * self.scale)
        # Grown past the output at its old place (as the program reckons it),
        # the window is shown anew a moment later, for the shell to place it
        # whole: it is judged once it has come to rest whole on the output,
        # with the keyboard (the shell may show the old window for a while as
        # it goes).
        def hard_board(w):
            x, y, width, height = w["frame"]
            return (width >= hard_width - 40 and x >= 0 and y >= 0 and x + width <= WIDTH and y + height <= HEIGHT
                    and w["focused"])
        hard = self.wait_for(TITLE, "the game window with the hard board, whole on the output", hard_board,
                             rest=2.0)
        hard = poll(10, lambda: self.window(TITLE, lambda w: w["focused"])) or hard
        hclient = self.game_client(hard)
        hcells = self.cells(hclient, HARD_CELLS)
        self.whole_on_screen(self.window(TITLE), "the game window with the hard board")
        off = [i for i, c in enumerate(hcells) if not (0 <= c[0] and c[0] + c[2] <= WIDTH and 0 <= c[1]
                                                        and c[1] + c[3] <= HEIGHT)]
        if self.expect(not off, "every cell of the hard board lies on the output; cells %s do not" % off):
            self.expect_backs(hcells, "the hard board")
        # Where the hard window fits the output at the easy window's place,
        # it grows there; where not, the shell places it anew.
        fits = before["frame"][0] + hard["frame"][2] <= WIDTH and before["frame"][1] + hard["frame"][3] <= HEIGHT
        if fits:
            self.grew_in_place(before, hard, "on \"Schwer\"")
        self.opened(hard, "\"Schwer\"")
        self.keep("hard")

        # "Spiel" > "Beenden", by keys.
        self.menu(hard, hclient[1], 0, ("Up",))
        try:
            code = self.game.wait(BOUND)
        except subprocess.TimeoutExpired:
            self.fail("expected the program to end after \"Beenden\"")
        self.expect(code == 0, "the program ends with exit code 0 after \"Beenden\"; it gave %d" % code)

    def menu(self, w, client_top, title, keys):
        """Opens menu `title` (0 the first) of window w with a click on its
        title, then walks it with the keys, each once the menu shows what the
        one before did, and chooses with Return."""
        x, y, width, height = w["frame"]
        area = (max(0, x), max(0, y), min(WIDTH - max(0, x), width), min(HEIGHT - max(0, y), height))

        def sample(shot):
            return b"".join(shot.rgb[3 * (cy * shot.width + area[0]):3 * (cy * shot.width + area[0] + area[2])]
                            for cy in range(area[1], area[1] + area[3], 2))
        # A picture of the output may come a frame or two behind the window
        # it shows: the one in which the menu line is drawn.
        shot = poll(5, lambda: (lambda s: s if len(self.menu_line(w, s, client_top)[1]) > title else None)(
            self.shell.shot())) or self.shell.shot()
        row, centres = self.menu_line(w, shot, client_top)
        if len(centres) <= title:
            self.fail("expected %d menu titles in the menu line; found %d" % (title + 1, len(centres)))
        before = sample(shot)
        self.shell.click(centres[title], row)
        for k in (None,) + tuple(keys):
            if k:
                self.shell.key(k)
            now = poll(5, lambda: (lambda n: n if n != before else None)(sample(self.shell.shot())), 0.05)
            if not now:
                self.fail("expected the menu to answer %s" % (k or "the click on its title"))
            before = now
        self.shell.key("Return")

    def game_client(self, game):
        """The game window's client area: from the bottom of its menu line to
        the bottom of the window, found in a picture of it."""
        x, y, width, height = game["surface"]

        def found():
            shot = self.shell.shot()
            # The menu line is light, the board below it dark; a window not
            # drawn yet is dark all over.
            columns = [x + 3 + k * (width - 6) // 8 for k in range(9)]
            for cy in range(y + 2, y + min(height, 120)):
                if (all(shot.gray(cx, cy + d) < 120 for cx in columns for d in (0, 1, 2))
                        and sum(shot.gray(cx, cy - 2) > 180 for cx in columns) >= 7):
                    return cy
            return None
        # A window being drawn anew may show its former content for a
        # moment: the place two pictures agree on.
        last = [None]

        def agreed():
            now = found()
            same = now is not None and now == last[0]
            last[0] = now
            return now if same else None
        top = poll(10, agreed, 0.1)
        if not top:
            self.fail("expected the game window's board below its menu line")
        # The left edge as drawn: the light menu line against the dark desktop
        # beside it, above the dark board (a light frame border beside the
        # window, as KWin 6 draws one, is light in both rows). A shell may
        # tell a window's place a few pixels off while it places a window
        # shown anew.
        shot = self.shell.shot()
        left = next((cx for cx in range(max(0, x - 8), x + 9)
                     if shot.gray(cx, top - 3) > 180 and shot.gray(cx, top + 1) < 120), x)
        return left, top, width, y + height - top

    def expect_backs(self, cells, what):
        bad = []

        def all_backs():
            shot = self.shell.shot()
            bad[:] = [(i, self.cards.look(shot, c)) for i, c in enumerate(cells)]
            bad[:] = [b for b in bad if b[1][0] != "back"]
            return not bad
        if not poll(10, all_backs, 0.2):
            self.fail("expected a card back on every cell of %s (the first at %s); not so at %s" % (what, cells[0], bad[:4]))

    def turn(self, cells, i):
        for _ in range(2):
            self.shell.click(cells[i][0] + cells[i][2] // 2, cells[i][1] + cells[i][3] // 2)
            seen = poll(3, lambda: (lambda s: s if s[0] == "face" else None)(self.cards.look(self.shell.shot(),
                                                                                          cells[i])), 0.1)
            if seen:
                return seen[1]
        self.fail("expected cell %d to show a face after its click; it shows %s"
                  % (i, self.cards.look(self.shell.shot(), cells[i])))

    def play_to_the_end(self, cells, pairs, game):
        known, gone, found, attempts = {}, set(), 0, 0
        place = game["frame"]
        grew = False
        while found < pairs:
            attempts += 1
            if attempts > 4 * pairs:
                self.fail("no end after %d attempts" % attempts)
            a = b = -1
            for i, p in known.items():
                for j, q in known.items():
                    if a < 0 and i < j and p == q and i not in gone and j not in gone:
                        a, b = i, j
            unknown = lambda besides: next((i for i in range(len(cells)) if i not in known and i != besides), -1)
            if a < 0:
                a = unknown(-1)
            pa = known[a] = self.turn(cells, a)
            if b < 0:
                b = next((j for j, q in known.items() if j != a and q == pa and j not in gone), -1)
                if b < 0:
                    b = unknown(a)
            pb = known[b] = self.turn(cells, b)
            looks = []

            def judged():
                shot = self.shell.shot()
                looks[:] = [self.cards.look(shot, cells[a]), self.cards.look(shot, cells[b])]
                return looks[0][0] != "face" and looks[1][0] != "face"
            if not poll(10, judged, 0.1):
                self.fail("expected the two open cards to be judged")
            took = looks[0][0] == "other" and looks[1][0] == "other"
            if took != (pa == pb):
                self.fail("faces %d and %d were judged wrongly: the cells show %s" % (pa, pb, looks))
            if took:
                gone.update((a, b))
                found += 1
                if not grew:
                    # The window widens to show the found tray.
                    wider = poll(10, lambda: self.window(TITLE, lambda w: w["frame"][2] >= place[2] + 60))
                    self.expect(wider, "the game window widens to show the found tray")
                    if wider:
                        self.grew_in_place(dict(game, frame=place), wider, "for the found tray")
                    grew = True

    def grew_in_place(self, before, after, what):
        self.expect(before["frame"][:2] == after["frame"][:2],
                    "the game window grows in place %s: it was %s and is %s" % (
                        what, rect_text(before["frame"]), rect_text(after["frame"])))


def main():
    kind, program, data = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    pictures = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else os.environ.get("KORVAN_SHELL_PICTURES", "")
    scratch = tempfile.mkdtemp(prefix="korvan-shell-")
    began = time.monotonic()
    shell = None
    try:
        if kind == "gnome-wayland":
            shell = Gnome(scratch, True)
        elif kind == "gnome-x11":
            shell = Gnome(scratch, False)
        elif kind == "kwin-wayland":
            shell = KWin(scratch)
        elif kind == "kwin-xwayland":
            shell = KWin(scratch, x11_program=True)
        else:
            raise Failure("unknown shell " + kind)
        shell.tag = kind
        player = Player(shell, program, data, pictures)
        player.play()
        if player.failures:
            raise Failure("%d checks failed in %s:\n  " % (len(player.failures), shell.name)
                          + "\n  ".join(player.failures))
        print("%s: played in %.1f s" % (shell.name, time.monotonic() - began))
        return 0
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        if shell:
            print("the shell's log ends:\n" + shell.log("shell.log")[-4000:], file=sys.stderr)
        return 1
    finally:
        if shell:
            shell.close()
            if pictures and os.path.isdir(pictures):
                shutil.copy(os.path.join(scratch, "program.log"), os.path.join(pictures, kind + "-program.log"))
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
