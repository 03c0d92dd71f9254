// A read-only passthrough file system that answers every lookup, getattr and
// readdir a millisecond late: a stand-in for a filer on a slow network, for the
// benchmark's --slow table. Only what a walk needs is served.
//
//   slow_fs SOURCE MOUNTPOINT [-f] [-o OPTIONS]
//
// SLOW_FS_DELAY_US sets the delay (default 1000). Attributes and names are not
// cached by the kernel (timeouts 0), so each request reaches the file system, and
// inode numbers are the source's, so that a walk can tell directories apart.
#define FUSE_USE_VERSION 312

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char* source;
static long delay_us = 1000;

static void late(void) {
    struct timespec ts = {delay_us / 1000000, (delay_us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// The source path of path, or an empty string when it would not fit.
static void real_path(const char* path, char out[PATH_MAX]) {
    if (snprintf(out, PATH_MAX, "%s%s", source, path) >= PATH_MAX) out[0] = '\0';
}

static void* slow_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    cfg->use_ino = 1;
    cfg->readdir_ino = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static int slow_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    real_path(path, real);
    late();
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int slow_readlink(const char* path, char* buf, size_t size) {
    char real[PATH_MAX];
    real_path(path, real);
    ssize_t n = readlink(real, buf, size - 1);
    if (n < 0) return -errno;
    buf[n] = '\0';
    return 0;
}

static int slow_opendir(const char* path, struct fuse_file_info* fi) {
    char real[PATH_MAX];
    real_path(path, real);
    DIR* dir = opendir(real);
    if (!dir) return -errno;
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

static int slow_releasedir(const char* path, struct fuse_file_info* fi) {
    (void)path;
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

// Every call (the kernel asks for a page of entries at a time) is late.
static int slow_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                        enum fuse_readdir_flags flags) {
    (void)path;
    (void)flags;
    DIR* dir = (DIR*)(uintptr_t)fi->fh;
    late();
    seekdir(dir, offset);
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)(DTTOIF(e->d_type));
        if (fill(buf, e->d_name, &st, telldir(dir), 0)) break;
    }
    return 0;
}

static int slow_open(const char* path, struct fuse_file_info* fi) {
    char real[PATH_MAX];
    real_path(path, real);
    int fd = open(real, O_RDONLY);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int slow_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi) {
    (void)path;
    ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int slow_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static const struct fuse_operations operations = {
    .init = slow_init,
    .getattr = slow_getattr,
    .readlink = slow_readlink,
    .opendir = slow_opendir,
    .releasedir = slow_releasedir,
    .readdir = slow_readdir,
    .open = slow_open,
    .read = slow_read,
    .release = slow_release,
};

int main(int argc, char* argv[]) {
    if (argc < 3) {
        fprintf(stderr, "usage: slow_fs SOURCE MOUNTPOINT [-f] [-o OPTIONS]\n");
        return 2;
    }
    source = realpath(argv[1], NULL);
    if (!source) {
        perror(argv[1]);
        return 1;
    }
    const char* delay = getenv("SLOW_FS_DELAY_US");
    if (delay) delay_us = atol(delay);
    argv[1] = argv[0];
    struct fuse_args args = FUSE_ARGS_INIT(argc - 1, argv + 1);
    struct fuse_cmdline_opts opts;
    if (fuse_parse_cmdline(&args, &opts) != 0 || !opts.mountpoint) {
        fprintf(stderr, "slow_fs: no mount point\n");
        return 2;
    }
    struct fuse* fuse = fuse_new(&args, &operations, sizeof operations, NULL);
    if (!fuse || fuse_mount(fuse, opts.mountpoint) != 0) return 1;
    if (fuse_daemonize(opts.foreground) != 0) return 1;
    struct fuse_session* session = fuse_get_session(fuse);
    if (fuse_set_signal_handlers(session) != 0) return 1;
    // A filer answers many requests at once: as many as the walks may send.
    struct fuse_loop_config* loop = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(loop, 512);
    fuse_loop_cfg_set_idle_threads(loop, 512);
    int rc = fuse_loop_mt(fuse, loop);
    fuse_loop_cfg_destroy(loop);
    fuse_remove_signal_handlers(session);
    fuse_unmount(fuse);
    fuse_destroy(fuse);
    free(opts.mountpoint);
    fuse_opt_free_args(&args);
    return rc == 0 ? 0 : 1;
}
