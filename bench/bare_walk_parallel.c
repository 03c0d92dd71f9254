/* The floor for a metadata walk on several threads: as bare_walk, but THREADS
 * threads take open directories from one shared stack, in no particular order,
 * and push the subdirectories they open. Nothing is kept in walk order, so no
 * reporting tool that keeps that order can beat it on the same cache state.
 *
 *   bare_walk_parallel ROOT THREADS   prints "<entries> entries <bytes> bytes"
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

enum { kReadSize = 1 << 16 };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t more = PTHREAD_COND_INITIALIZER;
static int *stack;
static size_t depth, capacity;
static size_t pending; /* directories pushed and not yet done */
static uint64_t entries, bytes, errors;

static void push(int fd)
{
    pthread_mutex_lock(&lock);
    if (depth == capacity) {
        capacity = capacity ? capacity * 2 : 1024;
        stack = realloc(stack, capacity * sizeof *stack);
        if (!stack) {
            perror("realloc");
            exit(1);
        }
    }
    stack[depth++] = fd;
    ++pending;
    pthread_cond_signal(&more);
    pthread_mutex_unlock(&lock);
}

/* The next directory, or -1 once every directory is done. */
static int pop(void)
{
    pthread_mutex_lock(&lock);
    while (depth == 0 && pending > 0)
        pthread_cond_wait(&more, &lock);
    int fd = depth > 0 ? stack[--depth] : -1;
    pthread_mutex_unlock(&lock);
    return fd;
}

static void done(uint64_t e, uint64_t b, uint64_t err)
{
    pthread_mutex_lock(&lock);
    entries += e;
    bytes += b;
    errors += err;
    if (--pending == 0)
        pthread_cond_broadcast(&more);
    pthread_mutex_unlock(&lock);
}

static void *worker(void *unused)
{
    (void)unused;
    char *buf = malloc(kReadSize);
    if (!buf) {
        perror("malloc");
        exit(1);
    }
    for (int dirfd; (dirfd = pop()) >= 0;) {
        uint64_t e = 0, b = 0, err = 0;
        for (;;) {
            long n = syscall(SYS_getdents64, dirfd, buf, kReadSize);
            if (n < 0)
                ++err;
            if (n <= 0)
                break;
            for (long pos = 0; pos < n;) {
                struct linux_dirent64 *d = (void *)(buf + pos);
                pos += d->d_reclen;
                const char *name = d->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                struct statx sx;
                if (statx(dirfd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) != 0) {
                    ++err;
                    continue;
                }
                ++e;
                b += sx.stx_size;
                if (S_ISDIR(sx.stx_mode)) {
                    int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (fd < 0)
                        ++err;
                    else
                        push(fd);
                }
            }
        }
        close(dirfd);
        done(e, b, err);
    }
    free(buf);
    return NULL;
}

int main(int argc, char **argv)
{
    int threads = argc == 3 ? atoi(argv[2]) : 0;
    if (threads < 1 || threads > 256) {
        fprintf(stderr, "usage: %s ROOT THREADS\n", argv[0]);
        return 2;
    }
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    push(fd);
    pthread_t ids[256];
    for (int i = 0; i < threads; ++i)
        pthread_create(&ids[i], NULL, worker, NULL);
    for (int i = 0; i < threads; ++i)
        pthread_join(ids[i], NULL);
    printf("%llu entries %llu bytes\n", (unsigned long long)entries,
           (unsigned long long)bytes);
    if (errors)
        fprintf(stderr, "%llu entries could not be read\n", (unsigned long long)errors);
    return errors ? 1 : 0;
}
