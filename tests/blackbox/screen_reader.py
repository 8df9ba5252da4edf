#!/usr/bin/python3
# A blind player with the screen reader that Debian ships: the real program
# under its own Xvfb and accessibility bus, the screen reader started as a
# user starts it (before the program, or while it runs), keys pressed
# through XTest, and what the screen reader handed to speech read from its
# debug log, the only ear of this test.
#
#   screen_reader.py before PROGRAM DATA_DIR   the screen reader runs first;
#                                              a whole easy game by keys
#   screen_reader.py after PROGRAM DATA_DIR    it starts while the start
#                                              window is up
#
# Run inside a D-Bus session of its own with a private HOME (screen-reader.sh
# does that). Prints the transcript, key by key; exits 0 when every check
# held, 1 with the failed check otherwise. Needs orca, speech-dispatcher,
# speech-dispatcher-espeak-ng, espeak-ng, locales, at-spi2-core, xvfb,
# xdotool and x11-utils.

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from display_and_bus import (Failure, check, game_folder, start_accessibility_bus, start_xvfb, stop_all,
                             visible_windows)

HERE = os.path.dirname(os.path.abspath(__file__))
# Any name but the launcher's own: see orca_launch.py.
READER_NAME = "korvan-orca"
# Speech, and the program's answer to a key that the screen reader looked at
# first, can be slow on a busy machine; nothing here waits that long when
# things go right.
WAIT = 40.0


# How the desktop words a button's role: "Druckknopf" (Orca 43), "Knopf"
# (Orca 48). Only the wording differs; the program says the same.
BUTTON = r"(Druckknopf|Knopf)"

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")


class Session:
    """Xvfb, the accessibility bus, the screen reader and the program."""

    def __init__(self, program, data):
        self.program = program
        self.scratch = tempfile.mkdtemp(prefix="korvan-reader-")
        self.procs = []
        self.game = None
        self.reader = None
        self.log_path = os.path.join(self.scratch, "reader.log")
        self.read_lines = 0
        self.transcript = []

        # An X server and an accessibility bus of this run's own, as a
        # desktop session has them.
        start_xvfb(self.procs)
        start_accessibility_bus(self.procs)
        self.work, alsa = game_folder(self.scratch, data)
        home = os.environ["HOME"]
        # German speech needs the German locale; a new machine has only C
        # and POSIX, so it is built here, for this run alone.
        locales = os.path.join(self.scratch, "locale")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Speech goes through ALSA to nowhere: the debug log is the ear.
        speechd = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(speechd, exist_ok=True)
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\n')
        # A user's environment: nothing of Qt's settings from the caller's,
        # in particular no switch that forces accessibility on.
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "LC_ALL", "LANGUAGE")}
        self.env.update(ALSA_CONFIG_PATH=alsa, LOCPATH=locales, LANG="de_DE.UTF-8", HOME=home)

    # -- processes ---------------------------------------------------------
    def start_reader(self):
        self.reader = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "orca_launch.py"), READER_NAME,
             "--debug-file=" + self.log_path],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(self.reader)
        # Its greeting says it runs, and that it speaks German.
        return self.hear("the screen reader's greeting", r"Bildschirmleser an")

    def start_game(self):
        self.log = open(os.path.join(self.scratch, "program.log"), "w")
        self.game = subprocess.Popen([self.program], cwd=self.work, env=self.env,
                                     stdout=self.log, stderr=self.log)
        self.procs.append(self.game)

    def close(self):
        """Ends every process of the session, the speech server too, and
        removes its scratch folder."""
        stop_all(self.procs, 10)
        # The speech server the screen reader started for itself, with the
        # speech module it started in turn.
        pidfile = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid",
                               "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                pid = int(f.read().strip())
        except (OSError, ValueError):
            pid = None
        if pid:
            children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
            for p in [pid] + [int(c) for c in children]:
                try:
                    os.kill(p, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            end = time.monotonic() + 5
            while time.monotonic() < end and os.path.exists("/proc/%d" % pid):
                time.sleep(0.05)
        if getattr(self, "log", None):
            self.log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def program_log(self):
        try:
            with open(os.path.join(self.scratch, "program.log")) as f:
                return f.read()
        except OSError:
            return ""

    # -- the ear -----------------------------------------------------------
    def spoken(self):
        """What was handed to speech since the last look, one text a line."""
        try:
            with open(self.log_path, errors="replace") as f:
                lines = f.read().split("\n")
        except OSError:
            return []
        # The last line may still be being written.
        complete = lines[:-1]
        new = complete[self.read_lines:]
        self.read_lines = len(complete)
        said = []
        for line in new:
            m = SPOKEN.search(line)
            if m:
                said.append(m.group(1).strip())
        return said

    def hear(self, what, pattern, heard=None, timeout=WAIT):
        """Waits until speech matching pattern; returns everything heard
        meanwhile (added to `heard`, when given)."""
        heard = [] if heard is None else heard
        end = time.monotonic() + timeout
        while True:
            heard += self.spoken()
            if any(re.search(pattern, h) for h in heard):
                # What belongs to the same moment follows within a little.
                quiet = time.monotonic()
                while time.monotonic() - quiet < 0.4:
                    more = self.spoken()
                    if more:
                        heard += more
                        quiet = time.monotonic()
                    time.sleep(0.05)
                return heard
            if time.monotonic() > end:
                raise Failure("never heard %s (/%s/); heard only %r" % (what, pattern, heard))
            time.sleep(0.05)

    def press(self, key, what, pattern, timeout=WAIT):
        """Presses a key and waits to hear pattern; returns what was heard."""
        self.spoken()
        subprocess.run(["xdotool", "key", key], check=True)
        heard = self.hear(what, pattern, timeout=timeout)
        self.transcript.append((key, heard))
        print("%-10s -> %s" % (key, " | ".join(heard)), flush=True)
        return heard

    def note(self, event, heard):
        self.transcript.append((event, heard))
        print("%-10s -> %s" % (event, " | ".join(heard)), flush=True)

    def wait_hidden(self, title):
        end = time.monotonic() + WAIT
        while visible_windows(self.game.pid, title):
            check(time.monotonic() < end, "the window %s stayed open" % title)
            time.sleep(0.1)

    def focus_window(self, title):
        """Gives the program's window the keyboard, as a desktop does when a
        window opens (this server has no window manager)."""
        end = time.monotonic() + WAIT
        while True:
            ids = visible_windows(self.game.pid, title)
            if ids:
                break
            check(self.game.poll() is None, "the program ended")
            check(time.monotonic() < end, "no visible window titled " + title)
            time.sleep(0.1)
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=True)


# A turned card's face and a judgement: a notice ("Benachrichtigung", which
# Orca 48 says apart from its text) or, for the card the player is on, its
# own description (Orca 48 speaks the change of the focused control).
FACE = re.compile(r"^(Benachrichtigung )?aufgedeckt (.+?)\.?$")
JUDGED = re.compile(r"^(Benachrichtigung )?(Kein Paar|Paar gefunden)")

CARD = re.compile(r"^Karte Zeile (\d), Spalte (\d) " + BUTTON)


def place_in(heard):
    """The place of the card the frame went to, by what was heard."""
    for h in heard:
        m = CARD.match(h)
        if m:
            return int(m.group(1)), int(m.group(2))
    return None


def start_window(s, window_opens):
    if window_opens:
        s.focus_window("Korvan-Memo")
        s.note("(window)", s.hear("the start window's first button", r"^Beenden " + BUTTON))
        s.press("Tab", "the start button", r"^Starten " + BUTTON)
    else:
        # The window had the keyboard before the screen reader came: the
        # player moves the focus to hear where it is.
        s.press("Tab", "the start button", r"^Starten " + BUTTON)
        s.press("shift+Tab", "the end button", r"^Beenden " + BUTTON)
        s.press("Tab", "the start button", r"^Starten " + BUTTON)


def menus(s):
    """The game window's menus by F10 and by Alt alone; Escape leaves them."""
    s.press("F10", "F10", r"^F10")
    s.press("Down", "the first item of the first menu", r"^Neues Spiel")
    s.press("Escape", "the menu closing", r"^Spiel")
    s.press("Escape", "the keyboard back on the board", r"^Karte Zeile|^Spielfeld")
    s.press("Alt_L", "the menu bar taking the keyboard", r"^Spiel\b")
    # Alt has been let go: the keyboard is still in the menus.
    s.press("Down", "the first item after Alt", r"^Neues Spiel")
    # From menu to menu: the level menu's items, then back.
    s.press("Right", "the level menu's first item", r"^Leicht")
    s.press("Down", "the hard level", r"^Schwer")
    s.press("Left", "the first menu again", r"^Neues Spiel")
    s.press("Down", "the second item", r"^Highscore")
    s.press("Escape", "the menu closing", r"^Spiel")
    s.press("Escape", "the keyboard back on the board", r"^Karte Zeile|^Spielfeld")


class Board:
    """The game as the ear knows it: the place of the frame and the faces
    heard so far."""

    def __init__(self, s, here):
        self.s = s
        self.here = here
        self.known = {}
        self.found = []
        self.last_heard = []

    def move_to(self, target):
        for _ in range(40):
            if self.here == target:
                return
            key = "Right" if self.here is None or target > self.here else "Left"
            heard = self.s.press(key, "the frame moving", r"^Karte Zeile|^Spielfeld", timeout=8) \
                if self.here is not None else self.step_somewhere()
            self.here = place_in(heard) or self.here
        raise Failure("the arrow keys never reached the card on %r" % (target,))

    def step_somewhere(self):
        """After a pair left the board the frame lies on an empty place: a
        step right, or left at the end of the board, lands on a card."""
        for key in ("Right", "Left"):
            try:
                return self.s.press(key, "the frame moving", r"^Karte Zeile", timeout=6)
            except Failure:
                continue
        raise Failure("no arrow key led from the empty place to a card")

    def turn(self, target):
        self.move_to(target)
        heard = self.s.press("space", "the turned card's face", FACE)
        face = next(FACE.match(h).group(2) for h in heard if FACE.match(h))
        check(":" not in face, "the face is read with punctuation: %r" % face)
        said = [h for h in heard if FACE.match(h)]
        check(len(said) == 1, "the face of %s was said %d times: %r" % (face, len(said), heard))
        self.known[target] = face
        return face

    def unknown(self):
        every = [(r, c) for r in range(1, 5) for c in range(1, 5)]
        gone = {p for p, f in self.known.items() if f in self.found}
        return [p for p in every if p not in self.known and p not in gone]

    def attempt(self):
        """One attempt as a player with a good memory plays it; returns the
        judgement heard."""
        live = {p: f for p, f in self.known.items() if f not in self.found}
        pair = next(((a, b) for a in sorted(live) for b in sorted(live) if a < b and live[a] == live[b]), None)
        first = pair[0] if pair else self.unknown()[0]
        face1 = self.turn(first)
        if pair:
            second = pair[1]
        else:
            second = next((p for p, f in live.items() if f == face1 and p != first), None)
            if second is None:
                second = self.unknown()[0]
        face2 = self.turn(second)
        verdict = self.s.hear("the judgement", JUDGED)
        self.s.note("(judged)", verdict)
        self.last_heard = verdict
        judgements = [h for h in verdict if JUDGED.match(h)]
        check(len(judgements) == 1, "the judgement was said %d times: %r" % (len(judgements), verdict))
        empty = sum(h.count("leerer Platz") for h in verdict)
        check(empty <= 1, "the empty place was said %d times: %r" % (empty, verdict))
        said = "Benachrichtigung " + re.sub(r"^Benachrichtigung ", "", judgements[0])
        if face1 == face2:
            check(said == "Benachrichtigung Paar gefunden, %s." % face1 or
                  said == "Benachrichtigung Paar gefunden, %s" % face1,
                  "a pair of %s was judged %r" % (face1, said))
            self.found.append(face1)
            if self.here in (first, second):
                self.here = None
        else:
            check(said.rstrip(".") == "Benachrichtigung Kein Paar, %s, dann %s" % (face1, face2),
                  "a miss of %s, then %s was judged %r" % (face1, face2, said))
        return said


def game_start(s, window_opens=True):
    start_window(s, window_opens)
    heard = s.press("space", "the game's first card", r"^Karte Zeile 1, Spalte 1 " + BUTTON)
    check("verdeckt." in heard or "verdeckt" in heard, "the first card is not read face down: %r" % heard)
    heard = s.press("Right", "a frame move", r"^Karte Zeile 1, Spalte 2 " + BUTTON)
    return Board(s, (1, 2))


def status(s, board, points, attempts):
    s.press("Tab", "the points", r"^Punktestand %d(\D|$)" % points)
    s.press("Tab", "the attempts", r"^Versuche %d(\D|$)" % attempts)
    s.press("shift+Tab", "the points again", r"^Punktestand")
    heard = s.press("shift+Tab", "the board again", r"^Karte Zeile|^Spielfeld")
    board.here = place_in(heard)


def whole_game(s):
    """Before: the screen reader runs when the program starts; a whole easy
    game by keys, the high-score window, and "Beenden" by the menu."""
    s.start_reader()
    s.start_game()
    board = game_start(s)
    menus(s)
    points, attempts, checked_cover = 0, 0, False
    while len(board.found) < 8:
        said = board.attempt()
        attempts += 1
        if "Paar gefunden" in said:
            points += 50
        else:
            points = max(0, points - 10)
        if attempts == 1:
            status(s, board, points, attempts)
        if "Kein Paar" in said and not checked_cover:
            # The card turned back under the frame reads face down when the
            # frame leaves it and comes back.
            here = board.here
            away = "Left" if here != (1, 1) else "Right"
            board.here = place_in(s.press(away, "the frame leaving", r"^Karte Zeile"))
            heard = s.press("Right" if away == "Left" else "Left", "the covered card",
                            r"^Karte Zeile %d, Spalte %d" % here)
            board.here = here
            check(any(h.startswith("verdeckt") for h in heard), "a card turned back reads %r" % heard)
            checked_cover = True

    # The high-score window comes forward (heard with the last judgement, or
    # once it has the keyboard); the first row is this game's.
    s.focus_window("Korvan-Memo Highscore")
    if not any(re.match(r"^Schließen " + BUTTON, h) for h in board.last_heard):
        s.note("(window)", s.hear("the high-score window", r"^Schließen " + BUTTON))
    heard = s.press("Tab", "the first row", r"^Rang 1, Spiel 1, Punkte \d+, Level Leicht")
    heard = s.press("Tab", "the second row", r"^Rang 2, frei")
    # Escape closes it; with no window manager here, nothing else takes the
    # keyboard, so the game window is given it as a desktop would.
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    s.wait_hidden("Korvan-Memo Highscore")
    s.note("Escape", ["(the high-score window closed)"] + s.spoken())
    s.focus_window("Korvan-Memo")
    s.note("(window)", s.hear("the game window again", r"^leerer Platz|^Karte Zeile|^Spielfeld"))
    s.press("F10", "F10", r"^F10")
    s.press("Down", "the first item", r"^Neues Spiel")
    s.press("Down", "the second item", r"^Highscore")
    s.press("Down", "the third item", r"^Beenden")
    s.spoken()
    subprocess.run(["xdotool", "key", "Return"], check=True)
    try:
        s.game.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("'Beenden' from the menu did not end the program")
    s.note("Return", ["(the program ended, exit code %d)" % s.game.returncode])
    check(s.game.returncode == 0, "the program ended with exit code %d" % s.game.returncode)


def late_reader(s):
    """After: the program runs before the screen reader starts."""
    s.start_game()
    s.focus_window("Korvan-Memo")
    time.sleep(1.0)
    heard = s.start_reader()
    # It learns which window is active, as when it ran first: the window's
    # title, then the control that has the keyboard.
    heard = s.hear("the active window's title", r"^Korvan-Memo( Rahmen)?\.?$", heard)
    s.note("(reader)", heard)
    board = game_start(s, window_opens=False)
    board.attempt()
    status(s, board, 50 if board.found else 0, 1)
    menus(s)


def main(mode, program, data):
    s = Session(program, data)
    try:
        (whole_game if mode == "before" else late_reader)(s)
        print("screen reader (%s): every check held" % mode)
        return 0
    except Failure as f:
        print("screen reader (%s) FAILED: %s" % (mode, f))
        keep = os.environ.get("KORVAN_READER_LOG")
        if keep:
            shutil.copy(s.log_path, keep)
        print("--- program output ---")
        print(s.program_log())
        return 1
    finally:
        s.close()


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("before", "after"):
        print("usage: screen_reader.py before|after PROGRAM DATA_DIR", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])))
