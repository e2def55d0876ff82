/* Times a program's start: forks and runs it, and waits on the X server for
 * the map event of a top-level window with the given title (seen as it
 * happens, through SubstructureNotify on the root window; nothing is polled).
 * Then waits until pss-after seconds after the start, sums the proportional
 * set size (Pss) and the peak resident size (VmHWM) of the program and every
 * process under it, ends the program and its process group, and prints one
 * line:
 *
 *   <milliseconds to map> <total Pss in KiB> <total VmHWM in KiB>
 *
 *   map_wait <title> <memory-after-seconds> <program> [arguments...]
 *
 * With memory-after-seconds 0 the program is ended as soon as its window is
 * mapped and both sizes read 0.
 *
 * The program runs in a process group of its own, which is what is ended. */

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/select.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* The window's title: _NET_WM_NAME (UTF-8) or else WM_NAME. */
static int hasTitle(Display *display, Window window, const char *title)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    int same = 0;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        same = strcmp((const char *)data, title) == 0;
        XFree(data);
        if (same)
            return 1;
    }
    char *name = NULL;
    if (XFetchName(display, window, &name) && name) {
        same = strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

/* The first "<name> <value> kB" line of a /proc file of the process. */
static long procKiB(pid_t pid, const char *file, const char *format)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/%s", (int)pid, file);
    FILE *stream = fopen(path, "r");
    if (!stream)
        return 0;
    char line[256];
    long value = 0;
    while (fgets(line, sizeof line, stream)) {
        if (sscanf(line, format, &value) == 1)
            break;
    }
    fclose(stream);
    return value;
}

static pid_t parentOf(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return -1;
    char buffer[1024];
    size_t got = fread(buffer, 1, sizeof buffer - 1, file);
    fclose(file);
    buffer[got] = 0;
    /* The command name may hold spaces and brackets: parse after the last ')'. */
    char *end = strrchr(buffer, ')');
    int parent = -1;
    char state;
    if (!end || sscanf(end + 1, " %c %d", &state, &parent) != 2)
        return -1;
    return parent;
}

/* Pss and VmHWM of root and all its descendants. */
static void treeMemoryKiB(pid_t root, long *pss, long *hwm)
{
    pid_t pids[4096];
    pid_t parents[4096];
    int count = 0;
    *pss = 0;
    *hwm = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return;
    struct dirent *entry;
    while ((entry = readdir(proc)) && count < 4096) {
        char *end;
        long pid = strtol(entry->d_name, &end, 10);
        if (*end || pid <= 0)
            continue;
        pids[count] = (pid_t)pid;
        parents[count] = parentOf((pid_t)pid);
        ++count;
    }
    closedir(proc);
    for (int i = 0; i < count; ++i) {
        pid_t p = pids[i];
        for (int depth = 0; depth < 16 && p > 1; ++depth) {
            if (p == root) {
                *pss += procKiB(pids[i], "smaps_rollup", "Pss: %ld kB");
                *hwm += procKiB(pids[i], "status", "VmHWM: %ld kB");
                break;
            }
            pid_t next = -1;
            for (int k = 0; k < count; ++k) {
                if (pids[k] == p) {
                    next = parents[k];
                    break;
                }
            }
            p = next;
        }
    }
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: map_wait <title> <memory-after-seconds> <program> [arguments...]\n");
        return 2;
    }
    const char *title = argv[1];
    const double memoryAfter = atof(argv[2]);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_wait: cannot open the display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        setpgid(0, 0);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[3], argv + 3);
        _exit(127);
    }
    setpgid(child, child);

    double mappedAt = -1;
    const int connection = ConnectionNumber(display);
    while (mappedAt < 0) {
        while (mappedAt < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && hasTitle(display, event.xmap.window, title))
                mappedAt = nowMs();
        }
        if (mappedAt >= 0)
            break;
        /* Sleeps until the server sends something; wakes now and then only to
         * notice a program that ended without mapping its window. */
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        struct timeval timeout = {0, 200000};
        select(connection + 1, &readable, NULL, NULL, &timeout);
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "map_wait: %s ended before its window was mapped\n", argv[3]);
            return 1;
        }
    }
    long pss = 0;
    long hwm = 0;
    if (memoryAfter > 0) {
        const double until = start + memoryAfter * 1000;
        while (nowMs() < until)
            usleep(20000);
        treeMemoryKiB(child, &pss, &hwm);
    }
    kill(-child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(child, NULL, WNOHANG) == child)
            break;
        usleep(20000);
        if (i == 50)
            kill(-child, SIGKILL);
    }
    printf("%.1f %ld %ld\n", mappedAt - start, pss, hwm);
    return 0;
}
