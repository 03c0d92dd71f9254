/* The floor for a metadata walk: one thread, raw getdents64 into a large
 * buffer, statx of every entry without following symlinks, directories
 * opened relative to their parent's descriptor. No names are kept, nothing
 * is sorted or printed per entry, so no reporting tool can beat it on the
 * same cache state.
 *
 *   bare_walk ROOT   prints "<entries> entries <bytes> bytes"
 *
 * Entries count everything below ROOT (not ROOT itself); bytes sum the
 * apparent sizes (stx_size) of those entries. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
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

enum { kReadSize = 1 << 20 };

/* One growing buffer per depth: a directory's entries are read in full
 * before descending, so its buffer must outlive the recursion below it. */
static char **buffers;
static size_t *capacities;
static size_t levels;
static uint64_t entries, bytes, errors;

static char *buffer_at(size_t depth, size_t need)
{
    if (depth >= levels) {
        size_t n = levels ? levels * 2 : 16;
        while (n <= depth)
            n *= 2;
        buffers = realloc(buffers, n * sizeof *buffers);
        capacities = realloc(capacities, n * sizeof *capacities);
        if (!buffers || !capacities) {
            perror("realloc");
            exit(1);
        }
        memset(buffers + levels, 0, (n - levels) * sizeof *buffers);
        memset(capacities + levels, 0, (n - levels) * sizeof *capacities);
        levels = n;
    }
    if (capacities[depth] < need) {
        buffers[depth] = realloc(buffers[depth], need);
        if (!buffers[depth]) {
            perror("realloc");
            exit(1);
        }
        capacities[depth] = need;
    }
    return buffers[depth];
}

static void walk(int dirfd, size_t depth)
{
    size_t used = 0;
    for (;;) {
        char *buf = buffer_at(depth, used + kReadSize);
        long n = syscall(SYS_getdents64, dirfd, buf + used, kReadSize);
        if (n < 0) {
            ++errors;
            break;
        }
        if (n == 0)
            break;
        used += (size_t)n;
    }
    for (size_t pos = 0; pos < used;) {
        struct linux_dirent64 *d = (void *)(buffers[depth] + pos);
        pos += d->d_reclen;
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct statx sx;
        if (statx(dirfd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) != 0) {
            ++errors;
            continue;
        }
        ++entries;
        bytes += sx.stx_size;
        if (S_ISDIR(sx.stx_mode)) {
            int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                ++errors;
                continue;
            }
            walk(fd, depth + 1);
            close(fd);
        }
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    walk(fd, 0);
    close(fd);
    printf("%llu entries %llu bytes\n", (unsigned long long)entries,
           (unsigned long long)bytes);
    if (errors)
        fprintf(stderr, "%llu entries could not be read\n", (unsigned long long)errors);
    return errors ? 1 : 0;
}
