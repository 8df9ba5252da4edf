#!/usr/bin/python3
# A blind player's game: the real program under its own Xvfb and its own
# accessibility bus, perceived only through AT-SPI (what a screen reader
# hears) and played only with keys. Faces are learnt from the accessible
# names of the cards, never from pixels.
#
#   blind_player.py PROGRAM DATA_DIR
#
# Run inside a D-Bus session of its own (blind-player.sh does that). Exits 0
# when every check held, 1 with the failed check otherwise. Needs Debian's
# python3-pyatspi (only /usr/bin/python3 has it), at-spi2-core, xvfb and
# xdotool.

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib

from display_and_bus import (Failure, check, game_folder, start_accessibility_bus, start_xvfb, stop_all,
                             visible_windows)


def pump(seconds=0.0):
    """Lets AT-SPI deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


# With a listener on the accessibility bus, the program hands every key to
# the bus's registry first and acts on it when the registry answers; on a
# busy machine that answer can take as long as D-Bus's own limit of 25 s.
KEY_WAIT = 40.0


def wait_for(what, probe, timeout=KEY_WAIT):
    """Polls probe() until it returns something true; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = probe()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def role(acc):
    return acc.getRole()


def states(acc):
    return acc.getState()


def walk(acc):
    """Every accessible below acc, depth first, in the order offered."""
    try:
        count = acc.childCount
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except GLib.Error:
            continue
        if child is None:
            continue
        yield child
        yield from walk(child)


def showing(acc):
    try:
        return states(acc).contains(pyatspi.STATE_SHOWING)
    except GLib.Error:
        return False


class Session:
    """Xvfb, the accessibility bus and the program, with a scratch folder."""

    def __init__(self, program, data):
        self.scratch = tempfile.mkdtemp(prefix="korvan-blind-")
        self.procs = []
        # An X server and an accessibility bus of this run's own, as a
        # desktop session has them.
        self.display = start_xvfb(self.procs)
        start_accessibility_bus(self.procs)
        work, alsa = game_folder(self.scratch, data)
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(runtime, mode=0o700)
        home = os.path.join(self.scratch, "home")
        os.makedirs(home)
        # Nothing of Qt's settings from the caller's environment, and a home
        # of its own.
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_") and k != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=self.display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   ALSA_CONFIG_PATH=alsa, XDG_RUNTIME_DIR=runtime, HOME=home)
        self.log = open(os.path.join(self.scratch, "program.log"), "w")
        self.game = subprocess.Popen([program], cwd=work, env=env, stdout=self.log, stderr=self.log)
        self.procs.append(self.game)

    def close(self):
        """Ends every process of the session and removes its scratch folder."""
        stop_all(self.procs, 5)
        self.log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def program_log(self):
        with open(os.path.join(self.scratch, "program.log")) as f:
            return f.read()


def key(*names):
    """Keys through XTest, to whatever window has the keyboard."""
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)
    pump(0.15)


class Player:
    def __init__(self, session):
        self.session = session
        self.notices = []       # (role, text) of notifications as they showed
        self.renamed = []       # names after every name change
        self.focus_events = []  # names of the objects that got the focus
        # (name, new description) of description changes that carry their
        # text, which a screen reader speaks for the control it is on (Qt's
        # bridge from 6.8 on; before, the change carries the control alone).
        self.spoken_descriptions = []
        pyatspi.Registry.registerEventListener(self.on_showing, "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(self.on_renamed, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self.on_described, "object:property-change:accessible-description")
        self.app = wait_for("the program on the accessibility bus", self.find_app, 20)
        # Read everything fresh from the program: what it answers now is what
        # a screen reader would hear now.
        self.app.set_cache_mask(Atspi.Cache.NONE)

    # -- events ------------------------------------------------------------
    def on_showing(self, event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                self.notices.append(event.source.name)
        except GLib.Error:
            pass

    def on_renamed(self, event):
        try:
            self.renamed.append(event.source.name)
        except GLib.Error:
            pass

    def on_described(self, event):
        try:
            if isinstance(event.any_data, str):
                self.spoken_descriptions.append((event.source.name, event.any_data))
        except GLib.Error:
            pass

    def on_focus(self, event):
        try:
            if event.detail1:
                self.focus_events.append(event.source.name)
        except GLib.Error:
            pass

    # -- the tree ----------------------------------------------------------
    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.session.game.pid:
                    return app
            except GLib.Error:
                continue
        return None

    def frame(self, title):
        for i in range(self.app.childCount):
            f = self.app.getChildAtIndex(i)
            if f is not None and f.name == title and showing(f):
                return f
        return None

    def everything(self, frame):
        return [a for a in walk(frame) if showing(a)]

    def cards(self, frame):
        return [a for a in self.everything(frame)
                if role(a) == pyatspi.ROLE_PUSH_BUTTON and a.name.startswith("Karte ")]

    def focused(self):
        for f in range(self.app.childCount):
            for a in walk(self.app.getChildAtIndex(f)):
                if states(a).contains(pyatspi.STATE_FOCUSED) and showing(a):
                    return a
        return None

    def focused_name(self):
        a = self.focused()
        return a.name if a is not None else None

    def label(self, frame, pattern):
        for a in self.everything(frame):
            if role(a) == pyatspi.ROLE_LABEL and re.fullmatch(pattern, a.name):
                return a.name
        return None

    # -- the X window to type into ------------------------------------------
    def focus_window(self, title):
        """Gives the program's window the keyboard, as a desktop does when a
        window opens (this server has no window manager)."""
        ids = visible_windows(self.session.game.pid, title)
        check(ids, "no visible X window titled " + title)
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], check=True)
        pump(0.3)


PLACE = re.compile(r"Karte Zeile (\d+), Spalte (\d+)")


def place_of(name):
    m = PLACE.fullmatch(name)
    check(m, "a card's name does not give its place: %r" % name)
    return int(m.group(1)), int(m.group(2))


def play(program, data):
    session = Session(program, data)
    try:
        player = Player(session)
        run_game(player)
        print("blind player: every check held")
    except Failure as f:
        print("blind player FAILED: %s" % f)
        print("--- program output ---")
        print(session.program_log())
        return 1
    finally:
        session.close()
    return 0


def run_game(p):
    # The start window: two buttons that say what they do, "Beenden" first
    # in the keyboard order.
    start = wait_for("the start window", lambda: p.frame("Korvan-Memo"))
    buttons = sorted(a.name for a in p.everything(start) if role(a) == pyatspi.ROLE_PUSH_BUTTON)
    check(buttons == ["Beenden", "Starten"],
          "the start window's buttons read %r, not 'Beenden' and 'Starten'" % buttons)
    p.focus_window("Korvan-Memo")
    wait_for("the focus on 'Beenden'", lambda: p.focused_name() == "Beenden")
    key("Tab")
    wait_for("the focus on 'Starten'", lambda: p.focused_name() == "Starten")
    key("space")

    # The game window: 16 cards face down, each a button named by its place,
    # the status read with its captions, the keyboard on the first card.
    game = wait_for("the game window with 16 cards",
                    lambda: (lambda f: f if f is not None and len(p.cards(f)) == 16 else None)(
                        p.frame("Korvan-Memo")))
    p.focus_window("Korvan-Memo")
    places = sorted(place_of(c.name) for c in p.cards(game))
    check(places == [(r, c) for r in range(1, 5) for c in range(1, 5)],
          "the cards' places are not the 4 x 4 grid: %r" % places)
    for c in p.cards(game):
        check(c.description == "verdeckt", "%s reads %r before any turn" % (c.name, c.description))
        check(states(c).contains(pyatspi.STATE_ENABLED), "%s is not enabled at the start" % c.name)
    check(p.label(game, "Punktestand 0"), "no status 'Punktestand 0'")
    check(p.label(game, "Versuche 0"), "no status 'Versuche 0'")
    check(p.label(game, r"Zeit \d+ Sekunden"), "no status 'Zeit <n> Sekunden'")
    wait_for("the keyboard on the top-left card",
             lambda: p.focused_name() == "Karte Zeile 1, Spalte 1")

    # Tab leaves the board for the status and comes back to the same card.
    key("Tab")
    wait_for("Tab to reach the score", lambda: p.focused_name() == "Punktestand 0")
    key("shift+Tab")
    wait_for("Shift+Tab to come back to the card", lambda: p.focused_name() == "Karte Zeile 1, Spalte 1")

    # The arrow keys follow the grid as it lies on screen.
    key("Right")
    wait_for("Right to go one column on", lambda: p.focused_name() == "Karte Zeile 1, Spalte 2")
    key("Down")
    wait_for("Down to go one row down", lambda: p.focused_name() == "Karte Zeile 2, Spalte 2")
    key("Left", "Up")
    wait_for("Left and Up to go back", lambda: p.focused_name() == "Karte Zeile 1, Spalte 1")

    seconds_before = int(re.search(r"\d+", p.label(game, r"Zeit \d+ Sekunden")).group())
    play_all_pairs(p, game)

    # The high-score window: the game in row 1 with the final score the
    # status showed.
    high = wait_for("the high-score window", lambda: p.frame("Korvan-Memo Highscore"))
    final = p.label(game, r"Punktestand \d+")
    check(final, "no final score in the status")
    points = final.split(" ")[1]
    row1 = "Rang 1, Spiel 1, Punkte %s, Level Leicht" % points
    rows = [a.name for a in p.everything(high)
            if role(a) == pyatspi.ROLE_LABEL and a.name.startswith("Rang ")]
    check(rows[:2] == [row1, "Rang 2, frei"] and len(rows) == 10,
          "the high-score rows read %r" % rows)
    check([a.name for a in p.everything(high) if role(a) == pyatspi.ROLE_PUSH_BUTTON] == ["Schließen"],
          "the high-score window has no button 'Schließen'")
    seconds_after = int(re.search(r"\d+", p.label(game, r"Zeit \d+ Sekunden")).group())
    check(seconds_after >= seconds_before + 1, "the time in the status did not go on: %d, then %d"
          % (seconds_before, seconds_after))


def play_all_pairs(p, game):
    known = {}      # place -> face, for cards still on the board
    found = []
    attempts = 0
    while len(found) < 8:
        on_board = {place_of(c.name): c for c in p.cards(game)}
        pair = next(((a, b) for a in known for b in known
                     if a < b and known[a] == known[b]), None)
        if pair:
            first = pair[0]
        else:
            first = next(pl for pl in sorted(on_board) if pl not in known)
        face1 = turn(p, game, first)
        known[first] = face1
        if pair:
            second = pair[1]
        else:
            second = next((pl for pl in known if pl != first and known[pl] == face1), None)
            if second is None:
                second = next(pl for pl in sorted(on_board) if pl not in known)
        face2 = turn(p, game, second)
        known[second] = face2
        attempts += 1

        # The judgement is announced as it happens, and the status follows.
        # The faces are named as they were turned, the first card first.
        expected = ("Paar gefunden, " + face1) if face1 == face2 else ("Kein Paar, %s, dann %s"
                                                                       % (face1, face2))
        judgements = lambda: [n for n in p.notices if n.startswith(("Kein Paar", "Paar gefunden"))]
        wait_for("the announcement after attempt %d" % attempts,
                 lambda: len(judgements()) >= attempts)
        notice = judgements()[attempts - 1]
        check(notice == expected, "%s and %s were announced as %r, not %r" % (face1, face2, notice, expected))
        wait_for("'Versuche %d'" % attempts, lambda: p.label(game, "Versuche %d" % attempts))
        if face1 == face2:
            found.append(face1)
            del known[first], known[second]
            if len(found) < 8:
                names = [c.name for c in p.cards(game)]
                check(len(names) == 16 - 2 * len(found),
                      "%d cards offered after %d pairs" % (len(names), len(found)))
                # The found pair's picture lies in the tray, read by its name.
                check(any(role(a) == pyatspi.ROLE_IMAGE and a.name == face1 for a in p.everything(game)),
                      "the tray has no picture named %r" % face1)
        else:
            wait_for("both cards face down again",
                     lambda: all(c.description == "verdeckt" for c in p.cards(game)))
    check(any(n.startswith("Versuche ") for n in p.renamed),
          "no name change was sent for the attempts in the status")


def focused_place(p):
    """The place of the grid the keyboard is on: a card's, or the empty
    place the board names when its card has left."""
    focus = p.focused()
    check(focus is not None, "nothing has the keyboard focus")
    if focus.name.startswith("Spielfeld"):
        m = re.fullmatch(r"Spielfeld, leerer Platz Zeile (\d+), Spalte (\d+)", focus.name)
        check(m, "the board with the focus reads %r" % focus.name)
        return int(m.group(1)), int(m.group(2))
    return place_of(focus.name)


def turn(p, game, target):
    """Moves the focus to the card on `target` (row, column) with the arrow
    keys and turns it with Space; returns the face it shows."""
    for _ in range(40):
        here = focused_place(p)
        if here == target:
            break
        key("Right" if target > here else "Left")
        # One key, one step: wait for it to land before the next.
        wait_for("the frame to leave %r" % (here,), lambda: focused_place(p) != here)
    else:
        raise Failure("the arrow keys never reached the card on %r" % (target,))
    key("space")
    row, col = target
    name = "Karte Zeile %d, Spalte %d" % (row, col)

    def face():
        for c in p.cards(game):
            if c.name == name and c.description.startswith("aufgedeckt "):
                check(not states(c).contains(pyatspi.STATE_ENABLED),
                      "%s can still be turned while face up" % name)
                return c.description[len("aufgedeckt "):]
        return None
    shown = wait_for("%s to turn face up" % name, face)
    # ... and announced at once, for a screen reader to speak after the key:
    # by a notice, or by the focused card's own description where the change
    # carries its text (never both: a screen reader would say it twice).
    said = "aufgedeckt " + shown
    wait_for("the turned face announced",
             lambda: said in p.notices or (name, said) in p.spoken_descriptions)
    pump(0.3)
    check(not (said in p.notices and (name, said) in p.spoken_descriptions),
          "the face of %s was announced and told as the focused card's description" % name)
    if said in p.notices:
        p.notices.remove(said)
    else:
        p.spoken_descriptions.remove((name, said))
    return shown


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: blind_player.py PROGRAM DATA_DIR", file=sys.stderr)
        sys.exit(2)
    sys.exit(play(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
