# A stand-in for a screen reader, for the idle benchmark: it tells the
# accessibility bus that a screen reader runs (so the program's bridge comes
# on), listens to every object, focus and window event as a screen reader
# does, and on SIGTERM prints how many it heard.
import signal
import sys

import pyatspi
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
              GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
              None, Gio.DBusCallFlags.NONE, 5000, None)

heard = 0


def on_event(event):
    global heard
    heard += 1


def finish(*_):
    print("reader_events", heard, flush=True)
    pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(on_event, "object:", "focus:", "window:")
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, finish)
print("reader_ready", flush=True)
pyatspi.Registry.start()
sys.exit(0)
