/* The smallest honest directory reader, as a yardstick for the archive reader's whole-process
 * figures: open, find the end record, read the central directory with one read, walk it and
 * compare names. No recovery, no code-page conversion, no locale: ASCII case only.
 *   min_zip_reader list ARCHIVE SUFFIX   prints every stored name that ends in SUFFIX
 *   min_zip_reader extract ARCHIVE NAME  writes the content of the first entry named NAME */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

static uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t le32(const uint8_t* p) { return (uint32_t)le16(p) | (uint32_t)le16(p + 2) << 16; }
static uint64_t le64(const uint8_t* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }

/* ASCII letters are lowercased and a backslash counts as a slash, so "CAT\A.INI" matches
   "cat/a.ini". Bytes above 0x7F are compared unchanged. */
static int fold(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c == '\\' ? '/' : c; }

static int same(const uint8_t* a, size_t n, const char* b, size_t m) {
  if (n != m) return 0;
  for (size_t i = 0; i < n; ++i)
    if (fold(a[i]) != fold((uint8_t)b[i])) return 0;
  return 1;
}

static int fail(const char* what) {
  fprintf(stderr, "min_zip_reader: %s\n", what);
  return 1;
}

/* rec is a central directory record, with the local header offset at 42, compressed size at 20 and
   uncompressed size at 24. Data starts after the local header's own name and extra lengths (26,
   28), which may differ from the central record's. */
static int extract(int fd, const uint8_t* rec) {
  uint8_t local[30];
  const uint64_t at = le32(rec + 42);
  if (pread(fd, local, sizeof local, (off_t)at) != (ssize_t)sizeof local) return fail("short local header");
  const uint32_t packed = le32(rec + 20), size = le32(rec + 24);
  /* The extra byte keeps malloc from being asked for zero bytes when an entry is empty. */
  uint8_t* in = malloc(packed + 1);
  uint8_t* out = malloc(size + 1);
  if (in == NULL || out == NULL) return fail("out of memory");
  const off_t data = (off_t)(at + 30 + le16(local + 26) + le16(local + 28));
  if (pread(fd, in, packed, data) != (ssize_t)packed) return fail("short data");
  uLongf got = size;
  /* Method 0 means stored and is copied as it is. Any other method is inflated as raw deflate. */
  if (le16(rec + 10) == 0) {
    memcpy(out, in, packed);
    got = packed;
  } else {
    z_stream z = {0};
    z.next_in = in;
    z.avail_in = packed;
    z.next_out = out;
    z.avail_out = size;
    if (inflateInit2(&z, -15) != Z_OK || inflate(&z, Z_FINISH) != Z_STREAM_END) return fail("bad data");
    got = z.total_out;
    inflateEnd(&z);
  }
  /* Size and CRC are checked before anything is written, so a bad entry writes nothing. */
  if (got != size || crc32(0, out, size) != le32(rec + 16)) return fail("bad size or CRC");
  fwrite(out, 1, size, stdout);
  free(in);
  free(out);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "list") != 0 && strcmp(argv[1], "extract") != 0)) {
    fputs("usage: min_zip_reader list ARCHIVE SUFFIX | extract ARCHIVE NAME\n", stderr);
    return 2;
  }
  const int listing = strcmp(argv[1], "list") == 0;
  const char* wanted = argv[3];
  const size_t wantedLength = strlen(wanted);
  const int fd = open(argv[2], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return fail("cannot open");

  /* The buffer holds 65557 bytes: the 22-byte end record plus the longest comment, 65535 bytes. */
  uint8_t tail[65557];
  const size_t window = st.st_size < (off_t)sizeof tail ? (size_t)st.st_size : sizeof tail;
  const off_t tailStart = st.st_size - (off_t)window;
  if (pread(fd, tail, window, tailStart) != (ssize_t)window) return fail("cannot read");
  size_t end = window;
  /* The search runs backwards from the last place a whole record fits. For example, with window
     100 the first test is at k=78. A file under 22 bytes is never searched. */
  for (size_t k = window >= 22 ? window - 22 + 1 : 0; k-- > 0;)
    if (le32(tail + k) == 0x06054b50) {
      end = k;
      break;
    }
  if (end == window) return fail("no end record");
  /* The end record holds the total entry count at 10 and the directory size at 12. */
  uint64_t count = le16(tail + end + 10), size = le32(tail + end + 12);
  off_t directoryEnd = tailStart + (off_t)end;
  /* A Zip64 locator sits 20 bytes before the end record, and its offset field is 12 bytes before
     it. The Zip64 record gives the count at 32 and the size at 40. */
  if (end >= 20 && le32(tail + end - 20) == 0x07064b50) {
    uint8_t z64[56];
    if (pread(fd, z64, sizeof z64, (off_t)le64(tail + end - 12)) != (ssize_t)sizeof z64 || le32(z64) != 0x06064b50)
      return fail("no Zip64 end record");
    count = le64(z64 + 32);
    size = le64(z64 + 40);
    /* The directory is taken to end right where the Zip64 record (56 bytes) and the locator begin. */
    directoryEnd -= 20 + 56;
  }

  uint8_t* directory = malloc(size);
  if (directory == NULL) return fail("out of memory");
  if (pread(fd, directory, size, directoryEnd - (off_t)size) != (ssize_t)size) return fail("cannot read directory");
  size_t at = 0;
  /* The walk stops after count records, or once a 46-byte fixed part would pass the directory's
     end. */
  for (uint64_t i = 0; i < count && at + 46 <= size; ++i) {
    const uint8_t* rec = directory + at;
    const size_t nameLength = le16(rec + 28);
    const uint8_t* name = rec + 46;
    if (listing) {
      /* A suffix ".ini" matches "Cat/Mod/Data.ini". */
      if (nameLength >= wantedLength && same(name + nameLength - wantedLength, wantedLength, wanted, wantedLength)) {
        fwrite(name, 1, nameLength, stdout);
        putchar('\n');
      }
    } else if (same(name, nameLength, wanted, wantedLength)) {
      return extract(fd, rec);
    }
    /* The next record starts after the 46 fixed bytes, the name, the extra field (length at 30)
       and the comment (length at 32). */
    at += 46 + nameLength + le16(rec + 30) + le16(rec + 32);
  }
  free(directory);
  close(fd);
  /* A listing with no matches still ends with status 0. */
  return listing ? 0 : fail("not found");
}
