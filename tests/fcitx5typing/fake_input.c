/* qelvan_fake_input: the compositor's own pointer and keyboard in a headless KWin, through
 * org_kde_kwin_fake_input (KWin offers it only to a program named by absolute path in a
 * desktop file with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input), for the desktop tests.
 * Reads commands from standard input, one a line, and prints "ok" after each has reached the
 * compositor:
 *   move X Y      the pointer to X, Y (absolute, logical pixels)
 *   click B       button B (1 left, 3 right) pressed and released
 *   key CODE      the key of evdev CODE pressed and released
 * Stays connected until the input ends: the seat loses this pointer when it goes. Exits 3
 * when the compositor does not offer fake input (yet). */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input* fake;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener listener = {global, global_remove};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) return 1;
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!fake) return 3;
    org_kde_kwin_fake_input_authenticate(fake, "qelvan tests", "desktop tests");
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        double x, y;
        unsigned b;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (sscanf(line, "click %u", &b) == 1) {
            const unsigned button = b == 3 ? BTN_RIGHT : b == 2 ? BTN_MIDDLE : BTN_LEFT;
            org_kde_kwin_fake_input_button(fake, button, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(fake, button, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (sscanf(line, "key %u", &b) == 1) {
            org_kde_kwin_fake_input_keyboard_key(fake, b, WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(fake, b, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            fprintf(stderr, "qelvan_fake_input: unknown command %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
