// The black-box tests' window into GNOME Shell: its windows as the shell
// has them, the requests for attention it turned into banners, the launch
// feedback (busy cursor) it shows, and a mouse and keyboard of the test's
// own, all on the session bus as org.korvan.ShellWatch. The file is the
// body of the extension; the tests put the import lines the shell's version
// wants in front of it.

const WatchInterface = `<node><interface name="org.korvan.ShellWatch">
  <method name="Windows"><arg type="s" direction="out"/></method>
  <method name="Events"><arg type="s" direction="out"/></method>
  <method name="Move"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Button"><arg type="b" direction="in"/></method>
  <method name="Key"><arg type="u" direction="in"/></method>
  <method name="HideOverview"/>
  <method name="ClearBanners"><arg type="i" direction="out"/></method>
</interface></node>`;

class Watch {
    enable() {
        this._events = [];
        const backend = global.stage.context?.get_backend?.() ?? Clutter.get_default_backend();
        const seat = backend.get_default_seat();
        this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        this._signals = [
            global.display.connect('window-demands-attention', (d, w) => this._note('attention', w)),
            global.display.connect('window-marked-urgent', (d, w) => this._note('urgent', w)),
        ];
        const startup = this._startup();
        this._startupSignal = startup.connect('startup-sequence-changed', () => this._events.push({
            kind: 'launch-feedback', sequences: startup.get_startup_sequences().length,
            time: GLib.get_monotonic_time() / 1000,
        }));
        this._traySignal = Main.messageTray.connect('source-added', (tray, source) => this._events.push({
            kind: 'banner', title: source.title ?? '', time: GLib.get_monotonic_time() / 1000,
        }));
        this._dbus = Gio.DBusExportedObject.wrapJSObject(WatchInterface, this);
        this._dbus.export(Gio.DBus.session, '/org/korvan/ShellWatch');
        this._name = Gio.bus_own_name(Gio.BusType.SESSION, 'org.korvan.ShellWatch',
            Gio.BusNameOwnerFlags.NONE, null, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._name);
        this._dbus.unexport();
        for (const id of this._signals)
            global.display.disconnect(id);
        this._startup().disconnect(this._startupSignal);
        Main.messageTray.disconnect(this._traySignal);
        this._pointer = this._keyboard = null;
    }

    // The launches the shell shows a busy cursor for, as its window tracker
    // follows them.
    _startup() {
        return Shell.WindowTracker.get_default();
    }

    _note(kind, window) {
        this._events.push({kind, title: window.get_title() ?? '', time: GLib.get_monotonic_time() / 1000});
    }

    Windows() {
        const focus = global.display.get_focus_window();
        const windows = global.get_window_actors().map(actor => {
            const w = actor.get_meta_window();
            const frame = w.get_frame_rect();
            const client = w.frame_rect_to_client_rect(frame);
            return {
                title: w.get_title() ?? '', wmClass: w.get_wm_class() ?? '', pid: w.get_pid(),
                frame: [frame.x, frame.y, frame.width, frame.height],
                client: [client.x, client.y, client.width, client.height],
                focused: w === focus, shown: actor.visible && !w.minimized,
                attention: w.demands_attention, type: w.get_window_type(),
            };
        });
        return JSON.stringify({
            windows,
            launchFeedback: this._startup().get_startup_sequences().length,
            overview: Main.overview.visible,
        });
    }

    Events() {
        return JSON.stringify(this._events);
    }

    // A session starts in the overview, where no window takes a click.
    HideOverview() {
        Main.overview.hide();
    }

    // The shell's own notices at the start of a session (no lock screen, a
    // privileged user) would lie over the windows: gone before the program
    // starts. Gives how many there were.
    ClearBanners() {
        const sources = Main.messageTray.getSources();
        for (const source of sources)
            source.destroy();
        return sources.length;
    }

    Move(x, y) {
        this._pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
    }

    Button(down) {
        this._pointer.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY,
            down ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED);
    }

    Key(keyval) {
        this._keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.PRESSED);
        this._keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.RELEASED);
    }
}
