/* A host linked the way a C program links the libraries: through the import libraries made from
   the .def files, with the public headers. It is never run; the table check reads what it
   imports (ordinals 1 to 5 and 1 to 2, names for 6, 7 and the extended exports). */
#include "Qo_Halyard.h"
#include "Qo_Log.h"

int main(int argc, char** argv) {
  (void)argv;
  if (argc > 1000) {
    KvGetMusicInfoEx(0, 0, 0, 0);
    KvDeleteMusicEx(0, 0, 0, 0);
    KvWriteMusicEx(0, 0, 0, 0, 0, 0, 0);
    KvGetFileDuration(0);
    KvCopyFile(0, 0, 0);
    KvGetFileInfo(0, 0);
    KvGetIpodGeneration();
    KvGetFileTags(0, 0);
    KvGetDeviceInfo(0, 0);
    KvListTracks(0, 0, 0, 0);
    LogText(0);
    LogFormat(0, 0);
  }
  return 0;
}
