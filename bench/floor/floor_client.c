/* The reply-check floor: a raw C client that makes the requests of a check
 * run, one after the other, with nothing but the socket calls, and the
 * loopback server both sides fetch from.
 *
 *   floor_client serve
 *       Serves 127.0.0.1 on a free port (printed on the first line) until its
 *       standard input closes: "GET /size/<n>[/anything]" is answered with a
 *       head and <n> body bytes, then the connection is closed.
 *   floor_client fetch <port> <threads> <body-bytes>
 *       GETs /size/<body-bytes>/thread<i> for i = 0 .. threads-1 with the
 *       program's request lines, reads each response to its end, counts the
 *       bytes after the blank line, and prints "<wall seconds> <CPU seconds>".
 *       Exits with 1 when a body has the wrong size. */

#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static double clockSeconds(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return 0;
        data += sent;
        size -= (size_t)sent;
    }
    return 1;
}

static void *serveConnection(void *argument)
{
    int fd = (int)(long)argument;
    char request[8192];
    size_t have = 0;
    request[0] = 0;
    while (!strstr(request, "\r\n\r\n")) {
        if (have + 1 >= sizeof request)
            break;
        ssize_t got = recv(fd, request + have, sizeof request - 1 - have, 0);
        if (got <= 0) {
            close(fd);
            return NULL;
        }
        have += (size_t)got;
        request[have] = 0;
    }
    long long size = 0;
    if (strncmp(request, "GET /size/", 10) == 0)
        size = atoll(request + 10);
    char head[256];
    int headLength = snprintf(head, sizeof head,
                              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %lld\r\n"
                              "Connection: close\r\n\r\n",
                              size);
    static char block[1 << 16];
    int ok = sendAll(fd, head, (size_t)headLength);
    while (ok && size > 0) {
        size_t piece = size < (long long)sizeof block ? (size_t)size : sizeof block;
        ok = sendAll(fd, block, piece);
        size -= (long long)piece;
    }
    shutdown(fd, SHUT_WR);
    close(fd);
    return NULL;
}

static void *endWithInput(void *unused)
{
    (void)unused;
    char c;
    while (read(0, &c, 1) > 0) {
    }
    _exit(0);
}

static int serve(void)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, (struct sockaddr *)&address, sizeof address) != 0
        || listen(listener, 128) != 0 || getsockname(listener, (struct sockaddr *)&address, &length) != 0)
        return 1;
    printf("%u\n", (unsigned)ntohs(address.sin_port));
    fflush(stdout);
    pthread_t watcher;
    pthread_create(&watcher, NULL, endWithInput, NULL);
    for (;;) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0)
            continue;
        pthread_t thread;
        if (pthread_create(&thread, NULL, serveConnection, (void *)(long)fd) == 0)
            pthread_detach(thread);
        else
            close(fd);
    }
}

/* One request; returns the body size, or -1 on a failure. */
static long long fetchOnce(const struct sockaddr_in *address, const char *request, size_t requestLength)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, (const struct sockaddr *)address, sizeof *address) != 0 || !sendAll(fd, request, requestLength)) {
        close(fd);
        return -1;
    }
    static char buffer[1 << 16];
    long long total = 0;
    long long bodyStart = -1;
    /* The last four bytes seen, for a blank line split across reads. */
    unsigned int last = 0;
    for (;;) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0) {
            close(fd);
            return -1;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; bodyStart < 0 && i < got; ++i) {
            last = (last << 8) | (unsigned char)buffer[i];
            if (last == 0x0d0a0d0au)
                bodyStart = total + i + 1;
        }
        total += got;
    }
    close(fd);
    return bodyStart < 0 ? total : total - bodyStart;
}

static int fetch(int port, int threads, long long bodyBytes)
{
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((unsigned short)port);
    const double wallStart = clockSeconds(CLOCK_MONOTONIC);
    const double cpuStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < threads; ++i) {
        char request[256];
        int length = snprintf(request, sizeof request,
                              "GET /size/%lld/thread%d HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                              "Accept: */*\r\n\r\n",
                              bodyBytes, i);
        long long size = fetchOnce(&address, request, (size_t)length);
        if (size != bodyBytes) {
            fprintf(stderr, "floor_client: request %d measured %lld bytes\n", i, size);
            return 1;
        }
    }
    printf("%.6f %.6f\n", clockSeconds(CLOCK_MONOTONIC) - wallStart, clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "serve") == 0)
        return serve();
    if (argc >= 5 && strcmp(argv[1], "fetch") == 0)
        return fetch(atoi(argv[2]), atoi(argv[3]), atoll(argv[4]));
    fprintf(stderr, "usage: floor_client serve | floor_client fetch <port> <threads> <body-bytes>\n");
    return 2;
}
