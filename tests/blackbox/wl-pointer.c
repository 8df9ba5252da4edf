/* A mouse for a wlroots compositor that has no input devices: a virtual
 * pointer (the wlr virtual-pointer protocol) driven by lines on stdin.
 *   move X Y        pointer to output pixel X, Y
 *   press / release the left button
 *   click X Y       move, press, release
 * Each line is answered with "ok" once the compositor has handled it, or
 * "error ..." on a line it does not understand. The pointer lasts as long as
 * the process, so that the program under test keeps one pointer device.
 * Usage: wl-pointer WIDTH HEIGHT (the size of the output, at 0, 0). */
#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The protocol's two interfaces, written out as wayland-scanner would make
 * them from its description: the requests in their order, with their
 * argument signatures. */
extern const struct wl_interface pointer_interface;
static const struct wl_interface *request_types[] = {
    NULL, NULL, NULL, NULL, NULL, &wl_seat_interface, &pointer_interface,
};
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", request_types},
    {"motion_absolute", "uuuuu", request_types},
    {"button", "uuu", request_types},
    {"axis", "uuf", request_types},
    {"frame", "", request_types},
    {"axis_source", "u", request_types},
    {"axis_stop", "uu", request_types},
    {"axis_discrete", "uufi", request_types},
    {"destroy", "", request_types},
};
const struct wl_interface pointer_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL,
};
static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", request_types + 5},
};
static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, manager_requests, 0, NULL,
};

enum { MotionAbsolute = 1, Button = 2, Frame = 4 };
enum { LeftButton = 0x110 };

static struct wl_proxy *manager;
static struct wl_seat *seat;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, manager_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &manager_interface, 1);
    else if (strcmp(interface, "wl_seat") == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: wl-pointer WIDTH HEIGHT\n");
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]);
    const uint32_t height = (uint32_t)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wl-pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "wl-pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct wl_proxy *pointer =
        wl_proxy_marshal_constructor(manager, 0, &pointer_interface, seat, NULL);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int x = 0, y = 0;
        char word[16] = "";
        const int got = sscanf(line, "%15s %d %d", word, &x, &y);
        const int move = (strcmp(word, "move") == 0 || strcmp(word, "click") == 0) && got == 3;
        const int press = strcmp(word, "press") == 0 || strcmp(word, "click") == 0;
        const int release = strcmp(word, "release") == 0 || strcmp(word, "click") == 0;
        if (!move && !(press || release) ) {
            printf("error: %s", line);
            fflush(stdout);
            continue;
        }
        if (strcmp(word, "click") == 0 && got != 3) {
            printf("error: %s", line);
            fflush(stdout);
            continue;
        }
        if (move) {
            if (x < 0 || y < 0 || (uint32_t)x >= width || (uint32_t)y >= height) {
                printf("error: outside the output: %s", line);
                fflush(stdout);
                continue;
            }
            wl_proxy_marshal(pointer, MotionAbsolute, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
            wl_proxy_marshal(pointer, Frame);
            wl_display_roundtrip(display);
        }
        if (press) {
            wl_proxy_marshal(pointer, Button, now_ms(), (uint32_t)LeftButton, 1u);
            wl_proxy_marshal(pointer, Frame);
            wl_display_roundtrip(display);
        }
        if (release) {
            wl_proxy_marshal(pointer, Button, now_ms(), (uint32_t)LeftButton, 0u);
            wl_proxy_marshal(pointer, Frame);
            wl_display_roundtrip(display);
        }
        printf("ok\n");
        fflush(stdout);
    }
    wl_proxy_marshal(pointer, 8);
    wl_proxy_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
