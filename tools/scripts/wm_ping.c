/* Asks a window the window manager's question "are you alive?" (_NET_WM_PING) every interval and
 * prints each answer's delay, as a window manager would ask before it calls a window "Not
 * Responding". Usage: wm_ping <window id> <interval ms> <seconds>. Prints one line per ping:
 * "<sent, wall seconds> <answered after ms or -1>", and at the end "longest <ms> unanswered <n>". */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <poll.h>

static double now(void) {
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Window window = (Window)strtoul(argv[1], NULL, 0);
    const int interval = atoi(argv[2]);
    const double seconds = atof(argv[3]);
    Display* d = XOpenDisplay(NULL);
    if (!d) return 2;
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), ping = XInternAtom(d, "_NET_WM_PING", False);
    const double end = now() + seconds;
    double longest = 0;
    int unanswered = 0;
    long serial = 1;
    while (now() < end) {
        XEvent e = {0};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)ping;
        e.xclient.data.l[1] = serial;
        e.xclient.data.l[2] = (long)window;
        const double sent = now();
        XSendEvent(d, window, False, NoEventMask, &e);
        XFlush(d);
        double answered = -1;
        /* Waits for this ping's answer for up to 30 s (a window manager gives up after a few). */
        while (answered < 0 && now() - sent < 30) {
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            if (!XPending(d)) poll(&p, 1, 5);
            while (XPending(d)) {
                XEvent r;
                XNextEvent(d, &r);
                if (r.type == ClientMessage && r.xclient.message_type == protocols &&
                    (Atom)r.xclient.data.l[0] == ping && r.xclient.data.l[1] == serial)
                    answered = (now() - sent) * 1000;
            }
        }
        printf("%.6f %.1f\n", sent, answered);
        fflush(stdout);
        if (answered < 0) ++unanswered;
        else if (answered > longest) longest = answered;
        ++serial;
        const double next = sent + interval / 1000.0;
        while (now() < next) {
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 5);
            while (XPending(d)) { XEvent r; XNextEvent(d, &r); }
        }
    }
    printf("longest %.1f unanswered %d\n", longest, unanswered);
    XCloseDisplay(d);
    return 0;
}
