# What the accessibility scripts beside this one share: an X server and an
# accessibility bus of the run's own, the program's folder with its data and
# a silent sound device, the program's windows as X sees them, and the end
# of every process started. None of it needs the AT-SPI bindings, so the
# scripts that only listen to a screen reader use it too.

import os
import re
import shutil
import signal
import subprocess
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Failure(Exception):
    """A check that did not hold; the scripts report it and exit 1."""
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def start_xvfb(procs, size="1280x1024", own_session=False, make_current=True):
    """Starts an X server of its own (size "WIDTHxHEIGHT", in a process
    session of its own if asked) and, unless told not to, makes it this
    process's DISPLAY; returns the display's name. The server is added to
    procs."""
    # The X server reports its display number once it accepts clients;
    # -noreset keeps it from starting over whenever its last client leaves,
    # as the probe for the accessibility bus does.
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(wfd), "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=own_session)
    os.close(wfd)
    procs.append(xvfb)
    number = b""
    end = time.monotonic() + 20
    while not number.endswith(b"\n"):
        check(time.monotonic() < end, "Xvfb did not report a display")
        chunk = os.read(rfd, 16)
        check(chunk, "Xvfb ended before reporting a display")
        number += chunk
    os.close(rfd)
    display = ":" + number.decode().strip()
    if make_current:
        os.environ["DISPLAY"] = display
    return display


def start_accessibility_bus(procs):
    """Starts the accessibility bus on DISPLAY, as a desktop session has one,
    and waits until it is up. The launcher is added to procs."""
    procs.append(subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    # The launcher names its bus on the root window once it is up.
    end = time.monotonic() + 20
    while b"unix:" not in subprocess.run(["xprop", "-root", "AT_SPI_BUS"], capture_output=True).stdout:
        check(time.monotonic() < end, "the accessibility bus did not come up within 20 s")
        time.sleep(0.02)


def game_folder(scratch, data):
    """The folder the program runs in, with a copy of its data, and an ALSA
    configuration whose default device swallows all sound; returns both
    paths."""
    work = os.path.join(scratch, "game")
    os.makedirs(work)
    shutil.copytree(data, os.path.join(work, "Data"))
    alsa = os.path.join(scratch, "asound.conf")
    with open(alsa, "w") as f:
        f.write("pcm.!default { type null }\n")
    return work, alsa


def visible_windows(pid, title):
    """The ids of the visible X windows of process pid titled exactly title."""
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                           "--name", "^" + re.escape(title) + "$"],
                          capture_output=True, text=True).stdout.split()


def stop_all(procs, grace):
    """Ends the processes in the reverse order of their start: each is asked
    to end and given grace seconds before it is killed."""
    for p in reversed(procs):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
