/* A mouse and keyboard for KWin on Wayland without input devices: KWin's
 * fake-input protocol driven by lines on stdin.
 *   move X Y        pointer to output pixel X, Y
 *   press / release the left button
 *   click X Y       move, press, release
 *   key CODE        press and release the key of that evdev code
 * Each line is answered with "ok" once the compositor has handled it, or
 * "error ..." on a line it does not understand. KWin grants the protocol
 * only with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in its environment.
 * Usage: kwin-input */
#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The interface, written out as wayland-scanner would make it from the
 * protocol's description: the requests in their order, with their argument
 * signatures. */
static const struct wl_interface *no_types[] = {NULL, NULL, NULL};
static const struct wl_message fake_input_requests[] = {
    {"authenticate", "ss", no_types},
    {"pointer_motion", "ff", no_types},
    {"button", "uu", no_types},
    {"axis", "uf", no_types},
    {"touch_down", "2uff", no_types},
    {"touch_motion", "2uff", no_types},
    {"touch_up", "2u", no_types},
    {"touch_cancel", "2", no_types},
    {"touch_frame", "2", no_types},
    {"pointer_motion_absolute", "3ff", no_types},
    {"keyboard_key", "4uu", no_types},
};
static const struct wl_interface fake_input_interface = {
    "org_kde_kwin_fake_input", 4, 11, fake_input_requests, 0, NULL,
};

enum { Authenticate = 0, Button = 2, MotionAbsolute = 9, KeyboardKey = 10 };
enum { LeftButton = 0x110 };

static struct wl_proxy *fake;
static uint32_t fake_version;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    if (strcmp(interface, fake_input_interface.name) == 0 && !fake) {
        fake_version = version < 4 ? version : 4;
        fake = wl_registry_bind(registry, name, &fake_input_interface, fake_version);
    }
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void answer(const char *text, const char *line)
{
    printf("%s%s", text, line ? line : "\n");
    fflush(stdout);
}

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin-input: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake || fake_version < 4) {
        fprintf(stderr, "kwin-input: the compositor offers no fake input of version 4\n");
        return 1;
    }
    wl_proxy_marshal(fake, Authenticate, "korvan-blackbox", "the black-box tests play the game");
    wl_display_roundtrip(display);
    answer("ready", NULL);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int x = 0, y = 0;
        char word[16] = "";
        const int got = sscanf(line, "%15s %d %d", word, &x, &y);
        const int click = strcmp(word, "click") == 0;
        const int move = (strcmp(word, "move") == 0 || click) && got == 3;
        const int press = strcmp(word, "press") == 0 || click;
        const int release = strcmp(word, "release") == 0 || click;
        const int key = strcmp(word, "key") == 0 && got >= 2 && x > 0;
        if ((click && got != 3) || (!move && !press && !release && !key)) {
            answer("error: ", line);
            continue;
        }
        if (move) {
            wl_proxy_marshal(fake, MotionAbsolute, wl_fixed_from_int(x), wl_fixed_from_int(y));
            wl_display_roundtrip(display);
        }
        if (press) {
            wl_proxy_marshal(fake, Button, (uint32_t)LeftButton, 1u);
            wl_display_roundtrip(display);
        }
        if (release) {
            wl_proxy_marshal(fake, Button, (uint32_t)LeftButton, 0u);
            wl_display_roundtrip(display);
        }
        if (key) {
            wl_proxy_marshal(fake, KeyboardKey, (uint32_t)x, 1u);
            wl_display_roundtrip(display);
            wl_proxy_marshal(fake, KeyboardKey, (uint32_t)x, 0u);
            wl_display_roundtrip(display);
        }
        answer("ok", NULL);
    }
    wl_display_disconnect(display);
    return 0;
}
