/*
 * minimal_host: the smallest useful host of Qo_Halyard.dll. It loads the library at run time,
 * resolves KvGetMusicInfoEx by its ordinal (ordinals 1 to 5 have no names), and lists the tracks
 * on the device with the device's space.
 *
 *   minimal_host.exe          the library finds the device (the first removable drive that
 *                             holds iPod_Control\iTunes)
 *   minimal_host.exe E:\      the device on drive E:
 *
 * Build it with mingw-w64 (Qo_Halyard.dll and Qo_Log.dll must be beside the program or on the
 * DLL search path when it runs):
 *   x86_64-w64-mingw32-gcc -std=c11 -Iinclude examples/minimal_host.c -o minimal_host.exe
 * Exit status: 0 listed, 1 the library or its export was not found, 2 no device.
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "Qo_Halyard.h"

/* Prints UTF-16 text from the library as UTF-8. */
static void PrintWide(const wchar_t* text, int width) {
  char utf8[1024];
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) == 0) utf8[0] = 0;
  printf("%-*s", width, utf8);
}

int main(int argc, char** argv) {
  wchar_t drive[10] = L""; /* a drive root ("E:\") fits in the library's 10 units */
  if (argc > 1 && MultiByteToWideChar(CP_ACP, 0, argv[1], -1, drive, 10) == 0) {
    fprintf(stderr, "minimal_host: '%s' is not a drive root such as E:\\\n", argv[1]);
    return 2;
  }
  const wchar_t* root = drive[0] != 0 ? drive : NULL; /* NULL: the library finds the device */

  HMODULE library = LoadLibraryW(L"Qo_Halyard.dll");
  if (library == NULL) {
    fprintf(stderr, "minimal_host: Qo_Halyard.dll not loaded (error %lu)\n", GetLastError());
    return 1;
  }
  /* GetProcAddress returns a generic function pointer; the header's type gives the real one,
     with its WINAPI (__stdcall) calling convention. */
  KvGetMusicInfoExFn getMusicInfo = (KvGetMusicInfoExFn)(void (*)(void))GetProcAddress(
      library, MAKEINTRESOURCEA(QO_ORDINAL_GET_MUSIC_INFO));
  if (getMusicInfo == NULL) {
    fprintf(stderr, "minimal_host: Qo_Halyard.dll has no ordinal %d\n", QO_ORDINAL_GET_MUSIC_INFO);
    FreeLibrary(library);
    return 1;
  }

  /* First the count (no array, a negative count), then the list into an array that size. */
  const int32_t count = getMusicInfo(root, NULL, -1, NULL);
  if (count < 0) {
    fprintf(stderr,
            "minimal_host: KvGetMusicInfoEx returned %d (no device found, or its database "
            "does not open)\n",
            count);
    FreeLibrary(library);
    return 2;
  }
  TrackEntry* entries = calloc(count > 0 ? (size_t)count : 1, sizeof(TrackEntry));
  DeviceSpace space = {0, 0};
  const int32_t listed = entries != NULL ? getMusicInfo(root, entries, count, &space) : -1;
  if (listed < 0) {
    fprintf(stderr, "minimal_host: the tracks were not listed (%d)\n", listed);
    free(entries);
    FreeLibrary(library);
    return 2;
  }

  printf("%8s  %-40s %10s  %s\n", "id", "name", "bytes", "path");
  for (int32_t i = 0; i < listed; ++i) {
    printf("%8d  ", (int)entries[i].trackId);
    PrintWide(entries[i].fileName, 40);
    printf(" %10d  ", (int)entries[i].fileSize);
    PrintWide(entries[i].devicePath, 0);
    printf("\n");
  }
  printf("%d track%s; %d MiB free of %d MiB\n", (int)listed, listed == 1 ? "" : "s",
         (int)space.freeMb, (int)space.totalMb);

  free(entries);
  FreeLibrary(library);
  return 0;
}
