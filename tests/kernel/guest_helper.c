/* Static helper inside the test machine: what busybox cannot do.
 *   guest_helper mark N              writes N to the marker port, so the log shows where a phase starts
 *   guest_helper hold DEVICE HELD RELEASE
 *                                    claims the port through ppdev, creates the file HELD, holds the
 *                                    port until the file RELEASE exists, releases it
 *   guest_helper as UID GID [GID...] -- PROGRAM [ARG...]
 *                                    runs PROGRAM as user UID with primary group GID and exactly the
 *                                    supplementary groups listed (a login session's groups) */
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/ppdev.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* An I/O port no device of the machine decodes: its accesses show in the log and nowhere else. */
#define MARKER_PORT 0xE9

static int fail(const char* what) {
  fprintf(stderr, "guest_helper: %s: %s\n", what, strerror(errno));
  return 1;
}

static int mark(const char* value) {
  const unsigned char byte = (unsigned char)strtoul(value, NULL, 0);
  const int fd = open("/dev/port", O_WRONLY);
  if (fd < 0) return fail("/dev/port");
  if (pwrite(fd, &byte, 1, MARKER_PORT) != 1) return fail("marker write");
  close(fd);
  return 0;
}

static int hold(const char* device, const char* held, const char* release) {
  const int fd = open(device, O_RDWR);
  if (fd < 0) return fail(device);
  if (ioctl(fd, PPCLAIM) != 0) return fail("PPCLAIM");
  const int created = open(held, O_WRONLY | O_CREAT, 0644);
  if (created < 0) return fail(held);
  close(created);
  while (access(release, F_OK) != 0) usleep(10000);
  if (ioctl(fd, PPRELEASE) != 0) return fail("PPRELEASE");
  close(fd);
  return 0;
}

static int as(int argc, char** argv) {
  if (argc < 5) return 2;
  const uid_t uid = (uid_t)atoi(argv[2]);
  const gid_t gid = (gid_t)atoi(argv[3]);
  gid_t groups[32];
  size_t count = 0;
  int i = 4;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (count == sizeof groups / sizeof groups[0]) return 2;
    groups[count++] = (gid_t)atoi(argv[i]);
  }
  if (i + 1 >= argc) return 2;
  if (setgroups(count, groups) != 0) return fail("setgroups");
  if (setgid(gid) != 0) return fail("setgid");
  if (setuid(uid) != 0) return fail("setuid");
  execv(argv[i + 1], argv + i + 1);
  return fail(argv[i + 1]);
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "mark") == 0) return mark(argv[2]);
  if (argc == 5 && strcmp(argv[1], "hold") == 0) return hold(argv[2], argv[3], argv[4]);
  if (argc >= 2 && strcmp(argv[1], "as") == 0) return as(argc, argv);
  fprintf(stderr, "usage: guest_helper mark N | hold DEVICE HELD RELEASE | as UID GID [GID...] -- PROGRAM [ARG...]\n");
  return 2;
}
