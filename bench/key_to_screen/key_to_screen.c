/* Key to screen, measured at the X server: presses a key with XTest and
 * waits for the next damage the server reports on a window, as a person
 * sees a key: from the key going in to the window's pixels changing. The
 * page's own key-to-frame figure ends when the page hands its frame on;
 * this one also holds the painting of the frame into the window.
 *
 *   key_to_screen WINDOW COUNT INTERVAL_MS [TEXT]
 *
 * WINDOW is the X window (decimal or 0x hex); the tool gives it the input
 * focus, then types COUNT keys, one every INTERVAL_MS, taken in turn from
 * TEXT (letters, digits and spaces; "typing at a human pace " by default).
 * Before each key the damage so far is dropped (a caret's blink, a late
 * frame), so the figure is that of the key. Prints one line per key: the
 * milliseconds from the key press to the first damage after it and the
 * bounds of that damage (WIDTHxHEIGHT+X+Y: what the frame painted), or
 * "timeout" after two seconds without one. Exits 2 when the display, XTest
 * or XDamage is missing. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

/* Drops every event already queued or arriving within `ms`, and the damage
 * the window has gathered meanwhile. */
static void settle(Display *display, Damage damage, int ms) {
  double until = now_ms() + ms;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    double left = until - now_ms();
    if (left <= 0) break;
    struct pollfd fd = {.fd = ConnectionNumber(display), .events = POLLIN};
    poll(&fd, 1, (int)left + 1);
  }
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

/* Waits up to `timeout_ms` for the window's next damage; its time, or a
 * negative number on time-out. */
static double wait_for_damage(Display *display, int damage_event, double timeout_ms) {
  double until = now_ms() + timeout_ms;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify) return now_ms();
    }
    double left = until - now_ms();
    if (left <= 0) return -1;
    struct pollfd fd = {.fd = ConnectionNumber(display), .events = POLLIN};
    poll(&fd, 1, (int)left + 1);
  }
}

/* The key code and whether Shift is needed for one character of the text. */
static KeyCode key_for(Display *display, char character, int *shifted) {
  KeySym symbol = character == ' ' ? XK_space : (KeySym)(unsigned char)character;
  *shifted = character >= 'A' && character <= 'Z';
  return XKeysymToKeycode(display, symbol);
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s WINDOW COUNT INTERVAL_MS [TEXT]\n", argv[0]);
    return 1;
  }
  Window window = (Window)strtoul(argv[1], NULL, 0);
  int count = atoi(argv[2]);
  int interval = atoi(argv[3]);
  const char *text = argc > 4 && argv[4][0] != '\0' ? argv[4] : "typing at a human pace ";
  Display *display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "no display\n");
    return 2;
  }
  int damage_event = 0;
  int damage_error = 0;
  int test_event = 0;
  int test_error = 0;
  int major = 0;
  int minor = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XTestQueryExtension(display, &test_event, &test_error, &major, &minor)) {
    fprintf(stderr, "the X server lacks XDamage or XTest\n");
    return 2;
  }
  Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  settle(display, damage, 300);
  KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  size_t length = strlen(text);
  for (int i = 0; i < count; i++) {
    int shifted = 0;
    KeyCode code = key_for(display, text[(size_t)i % length], &shifted);
    settle(display, damage, interval);
    if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    double pressed = now_ms();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XFlush(display);
    double shown = wait_for_damage(display, damage_event, 2000);
    if (shown < 0) {
      printf("timeout\n");
    } else {
      XRectangle bounds = {0, 0, 0, 0};
      int rectangles = 0;
      XserverRegion painted = XFixesCreateRegion(display, NULL, 0);
      XDamageSubtract(display, damage, None, painted);
      XRectangle *parts = XFixesFetchRegionAndBounds(display, painted, &rectangles, &bounds);
      if (parts != NULL) XFree(parts);
      XFixesDestroyRegion(display, painted);
      printf("%.2f %ux%u%+d%+d\n", shown - pressed, bounds.width, bounds.height, bounds.x,
             bounds.y);
    }
    fflush(stdout);
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
