/*
 * linked_host: a host that links the library instead of loading it. It calls KvGetFileInfo by
 * its name through the import library (Windows: libQo_Halyard.dll.a for mingw, Qo_Halyard.lib
 * for MSVC; Linux: libQo_Halyard.so) and prints what the library found in a media file.
 *
 *   linked_host FILE      inspects FILE; exit status 0 inspected, 1 not a media file, 2 usage
 *
 * Build it against an installed tree, with CMake:
 *   find_package(Qo_Halyard REQUIRED)
 *   target_link_libraries(linked_host PRIVATE Qo_Halyard::Qo_Halyard)
 * or by hand:
 *   x86_64-w64-mingw32-gcc -std=c11 -IPREFIX/include examples/linked_host.c \
 *       PREFIX/lib/libQo_Halyard.dll.a -o linked_host.exe
 *   cc -std=c11 examples/linked_host.c $(pkg-config --cflags --libs qo_halyard)   (Linux)
 */
#include <stdio.h>
#include <string.h>

#include "Qo_Halyard.h"

/* UTF-8 to the library's UTF-16; 0 when the text does not fit or is not UTF-8. */
static int ToUtf16(const char* text, QoChar* out, size_t units) {
  size_t used = 0;
  const unsigned char* p = (const unsigned char*)text;
  while (*p != 0) {
    unsigned long code;
    int extra;
    if (*p < 0x80) {
      code = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      code = *p & 0x1Fu;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      code = *p & 0x0Fu;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      code = *p & 0x07u;
      extra = 3;
    } else {
      return 0;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return 0;
      code = (code << 6) | (*p & 0x3Fu);
    }
    if (code >= 0x10000) {
      if (used + 2 >= units) return 0;
      code -= 0x10000;
      out[used++] = (QoChar)(0xD800 + (code >> 10));
      out[used++] = (QoChar)(0xDC00 + (code & 0x3FF));
    } else {
      if (used + 1 >= units) return 0;
      out[used++] = (QoChar)code;
    }
  }
  out[used] = 0;
  return 1;
}

/* A four-character code of MediaInfo, first character in the lowest byte. */
static void PrintCode(const char* label, uint32_t code) {
  char text[5] = {(char)(code & 0xFF), (char)((code >> 8) & 0xFF), (char)((code >> 16) & 0xFF),
                  (char)(code >> 24), 0};
  printf("%s: %s\n", label, code != 0 ? text : "-");
}

int main(int argc, char** argv) {
  QoChar path[1024];
  if (argc != 2 || !ToUtf16(argv[1], path, sizeof path / sizeof path[0])) {
    fprintf(stderr, "usage: linked_host FILE  (Qo_Halyard %s)\n", QO_HALYARD_VERSION);
    return 2;
  }
  MediaInfo info;
  memset(&info, 0, sizeof info);
  if (KvGetFileInfo(path, &info) != 1) {
    fprintf(stderr, "linked_host: %s is not a media file the library inspects\n", argv[1]);
    return 1;
  }
  PrintCode("type", info.fileType);
  printf("duration: %u ms\n", (unsigned)info.durationMs);
  PrintCode("audio", info.audioCodec);
  printf("sample rate: %u Hz, %u channel(s), %u bit/s\n", (unsigned)info.sampleRate,
         (unsigned)info.channels, (unsigned)info.audioBitRate);
  PrintCode("video", info.videoCodec);
  return 0;
}
