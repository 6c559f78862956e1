// A host's view of the real DLLs: Qo_Halyard.dll loaded with LoadLibraryW from a folder that
// holds nothing but it and Qo_Log.dll, its exports resolved by ordinal, and progress messages
// received by a real message-only window. This program links neither library.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Qo_Halyard.h"

namespace {

std::wstring ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::wstring folder(path.data());
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// A fresh folder under the temp folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + L"halyard-host-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const auto& name : Names()) DeleteFileW((path_ + name).c_str());
    RemoveDirectoryW(path_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& Path() const { return path_; }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((path_ + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name(data.cFileName);
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
  }

 private:
  std::wstring path_;
};

struct Message {
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};

void PrintTo(const Message& m, std::ostream* out) {
  *out << "{" << m.id << ", " << m.wParam << ", " << m.lParam << "}";
}

// A message-only window whose procedure records the two progress messages.
class ProgressWindow {
 public:
  ProgressWindow() {
    WNDCLASSW type{};
    type.lpfnWndProc = &ProgressWindow::Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kClass;
    RegisterClassW(&type);  // fails harmlessly when a previous test registered it
    window_ =
        CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, this);
  }
  ~ProgressWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  HWND Handle() const { return window_; }
  const std::vector<Message>& Received() const { return received_; }

 private:
  static constexpr const wchar_t* kClass = L"HalyardHostProgress";

  static LRESULT CALLBACK Procedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    if (id == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && (id == QO_ADD_PROGRESS_MESSAGE || id == QO_COPY_PROGRESS_MESSAGE)) {
      self->received_.push_back({id, wParam, lParam});
      return 0;
    }
    return DefWindowProcW(window, id, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::vector<Message> received_;
};

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty())
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

// Deletes a folder with everything in it.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name(data.cFileName);
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// A device folder on a drive, removed at the end of the scope so later tests find no device.
class DeviceScope {
 public:
  explicit DeviceScope(std::wstring root) : root_(std::move(root)) {}
  ~DeviceScope() { RemoveTree(root_ + L"iPod_Control"); }
  DeviceScope(const DeviceScope&) = delete;
  DeviceScope& operator=(const DeviceScope&) = delete;

 private:
  std::wstring root_;
};

// True when the Wine runner made `letter` a removable drive (scripts/wine-run).
bool RunnerHasRemovable(char letter) {
  const char* drives = std::getenv("HALYARD_WINE_DRIVES");
  return drives != nullptr &&
         (std::string(",") + drives + ",").find(std::string(",") + letter + "=removable,") !=
             std::string::npos;
}

// The DLLs as the build left them, copied into a folder of their own and loaded from there.
class DllHostTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : {L"Qo_Halyard.dll", L"Qo_Log.dll"}) {
      ASSERT_TRUE(CopyFileW((built + name).c_str(), (folder_.Path() + name).c_str(), FALSE))
          << "cannot copy the built DLLs from " << std::string(built.begin(), built.end());
    }
    // Qo_Log.dll appends to the file this names; it lies outside the DLLs' folder.
    ASSERT_TRUE(SetEnvironmentVariableW(L"QO_LOG_FILE", logPath_.c_str()));
    DeleteFileW(logPath_.c_str());
    // Dependencies of a DLL are looked for beside the program, not beside the DLL; this folder
    // stands in for the host's own.
    ASSERT_TRUE(SetDllDirectoryW(folder_.Path().c_str()));
    module_ = LoadLibraryW((folder_.Path() + L"Qo_Halyard.dll").c_str());
    ASSERT_NE(module_, nullptr) << "LoadLibraryW failed: " << GetLastError();
  }

  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
    SetDllDirectoryW(nullptr);
    DeleteFileW(logPath_.c_str());
  }

  template <typename Function>
  Function ByOrdinal(int ordinal) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
  }

  template <typename Function>
  Function ByName(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  // The test program lives in a folder without DLLs; the build's DLLs are in ..\bin.
  const std::wstring built = ProgramFolder() + L"..\\bin\\";
  TempFolder folder_;
  std::wstring logPath_ =
      folder_.Path() + L"..\\halyard-host-" + std::to_wstring(GetCurrentProcessId()) + L".log";
  HMODULE module_ = nullptr;
};

TEST_F(DllHostTest, LoadsFromAFolderHoldingOnlyTheTwoDlls) {
  auto names = folder_.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Qo_Halyard.dll", L"Qo_Log.dll"}));

  HMODULE log = GetModuleHandleW(L"Qo_Log.dll");
  ASSERT_NE(log, nullptr) << "Qo_Halyard.dll did not bring in Qo_Log.dll";
  wchar_t logPath[MAX_PATH] = {};
  GetModuleFileNameW(log, logPath, MAX_PATH);
  EXPECT_EQ(CompareStringOrdinal(logPath, -1, (folder_.Path() + L"Qo_Log.dll").c_str(), -1, TRUE),
            CSTR_EQUAL);
  ASSERT_TRUE(FreeLibrary(module_));
  module_ = nullptr;
  EXPECT_EQ(GetModuleHandleW(L"Qo_Log.dll"), nullptr) << "unloaded with Qo_Halyard.dll";
  EXPECT_EQ(GetFileAttributesW(logPath_.c_str()), INVALID_FILE_ATTRIBUTES)
      << "loading and unloading wrote a log line";
  // The run-time library is linked in, not loaded beside the DLL.
  for (const wchar_t* runtime :
       {L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libgcc_s_dw2-1.dll", L"libwinpthread-1.dll"}) {
    EXPECT_EQ(GetModuleHandleW(runtime), nullptr);
  }
}

TEST_F(DllHostTest, BothDllsCarryTheirVersionResource) {
  for (const std::wstring name : {L"Qo_Halyard.dll", L"Qo_Log.dll"}) {
    const std::wstring path = folder_.Path() + name;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version resource";
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(MAKELONG(HALYARD_VERSION_MINOR, HALYARD_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, HALYARD_VERSION_PATCH)));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    wchar_t* original = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                               reinterpret_cast<void**>(&original), &length));
    EXPECT_EQ(std::wstring(original), name);
  }
}

// The extended exports, each by ordinal and by its plain name; the ordinals between them that
// no export has yet stay empty.
constexpr struct {
  int ordinal;
  const char* name;
  const char* decorated;  // the x86 __stdcall symbol, which must not be exported
} kExtendedExports[] = {
    {QO_ORDINAL_GET_FILE_TAGS, "KvGetFileTags", "KvGetFileTags@8"},
    {QO_ORDINAL_GET_DEVICE_INFO, "KvGetDeviceInfo", "KvGetDeviceInfo@8"},
    {QO_ORDINAL_LIST_TRACKS, "KvListTracks", "KvListTracks@16"},
    {QO_ORDINAL_ADD_TRACK, "KvAddTrack", "KvAddTrack@24"},
    {QO_ORDINAL_DELETE_TRACK, "KvDeleteTrack", "KvDeleteTrack@12"},
    {QO_ORDINAL_LIST_PLAYLISTS, "KvListPlaylists", "KvListPlaylists@12"},
    {QO_ORDINAL_GET_PLAYLIST_TRACKS, "KvGetPlaylistTracks", "KvGetPlaylistTracks@20"},
    {QO_ORDINAL_CREATE_PLAYLIST, "KvCreatePlaylist", "KvCreatePlaylist@24"},
    {QO_ORDINAL_UPDATE_PLAYLIST, "KvUpdatePlaylist", "KvUpdatePlaylist@28"},
    {QO_ORDINAL_DELETE_PLAYLIST, "KvDeletePlaylist", "KvDeletePlaylist@16"},
    {QO_ORDINAL_UPDATE_TRACK, "KvUpdateTrack", "KvUpdateTrack@28"},
    {QO_ORDINAL_INIT_DEVICE, "KvInitDevice", "KvInitDevice@12"},
    {QO_ORDINAL_SET_TRACK_ARTWORK, "KvSetTrackArtwork", "KvSetTrackArtwork@16"},
};

TEST_F(DllHostTest, OrdinalsOneToFiveWithoutNamesTheRestByName) {
  std::vector<FARPROC> functions;
  for (int ordinal = 1; ordinal <= 7; ++ordinal) {
    functions.push_back(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)));
    EXPECT_NE(functions.back(), nullptr) << "ordinal " << ordinal;
  }
  const int last = kExtendedExports[std::size(kExtendedExports) - 1].ordinal;
  for (int ordinal = 8; ordinal <= last + 1; ++ordinal) {
    const auto extended = std::find_if(std::begin(kExtendedExports), std::end(kExtendedExports),
                                       [&](const auto& entry) { return entry.ordinal == ordinal; });
    const FARPROC function = GetProcAddress(module_, MAKEINTRESOURCEA(ordinal));
    if (extended == std::end(kExtendedExports)) {
      EXPECT_EQ(function, nullptr) << "ordinal " << ordinal;
      continue;
    }
    EXPECT_NE(function, nullptr) << "ordinal " << ordinal;
    EXPECT_EQ(GetProcAddress(module_, extended->name), function) << extended->name;
    EXPECT_EQ(GetProcAddress(module_, extended->decorated), nullptr) << extended->decorated;
    functions.push_back(function);
  }
  for (std::size_t i = 0; i < functions.size(); ++i) {
    for (std::size_t j = i + 1; j < functions.size(); ++j) EXPECT_NE(functions[i], functions[j]);
  }

  const char* const unnamed[] = {"KvGetMusicInfoEx", "KvDeleteMusicEx", "KvWriteMusicEx",
                                 "KvGetFileDuration", "KvCopyFile"};
  for (const char* name : unnamed) {
    EXPECT_EQ(GetProcAddress(module_, name), nullptr) << name;
  }
  EXPECT_EQ(GetProcAddress(module_, "KvGetFileInfo"), functions[5]);
  EXPECT_EQ(GetProcAddress(module_, "KvGetIpodGeneration"), functions[6]);
  // x86 __stdcall decoration must not leak into the table.
  EXPECT_EQ(GetProcAddress(module_, "KvGetFileInfo@8"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "_KvGetFileInfo@8"), nullptr);
}

// KvGetDeviceInfo takes the record whose size the header gives on this architecture, and leaves
// any other alone.
TEST_F(DllHostTest, DeviceInfoRefusesARecordOfAnotherSize) {
  auto getDeviceInfo = ByOrdinal<KvGetDeviceInfoFn>(QO_ORDINAL_GET_DEVICE_INFO);
  ASSERT_NE(getDeviceInfo, nullptr);
  DeviceInfo info{};
  info.structSize = sizeof(DeviceInfo) - 4;
  EXPECT_EQ(getDeviceInfo(L"", &info), QO_RESULT_BAD_ARGUMENT);
  EXPECT_EQ(info.family, 0u) << "a refused record is left alone";
}

TEST_F(DllHostTest, CopyReportsEachBlockToTheWindow) {
  ProgressWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  // Five MiB: two full 2 MiB blocks and a part block.
  std::string source(5 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_TRUE(WriteFileBytes(folder_.Path() + L"source.bin", source));

  auto copy = ByOrdinal<KvCopyFileFn>(QO_ORDINAL_COPY_FILE);
  ASSERT_NE(copy, nullptr);
  const std::wstring destination = folder_.Path() + L"copy.bin";
  EXPECT_EQ(copy((folder_.Path() + L"source.bin").c_str(), destination.c_str(), window.Handle()),
            1);
  EXPECT_EQ(ReadFileBytes(destination) == source, true) << "the copy differs from the source";
  const std::vector<Message> expected = {{QO_COPY_PROGRESS_MESSAGE, 0, 40},
                                         {QO_COPY_PROGRESS_MESSAGE, 0, 80},
                                         {QO_COPY_PROGRESS_MESSAGE, 0, 100},
                                         {QO_COPY_PROGRESS_MESSAGE, 100, 0}};
  EXPECT_EQ(window.Received(), expected);
  DeleteFileW(destination.c_str());
  DeleteFileW((folder_.Path() + L"source.bin").c_str());
}

TEST_F(DllHostTest, AddListAndDeleteATrackOnADevice) {
  if (!RunnerHasRemovable('E')) GTEST_SKIP() << "needs the Wine runner's removable drive E:";
  // A blank device of the earlier kind, which the first exports add to: three data sets.
  const DeviceScope device(L"E:\\");
  ASSERT_TRUE(CreateDirectoryW(L"E:\\iPod_Control", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"E:\\iPod_Control\\iTunes", nullptr));
  const std::string blank = HALYARD_TEST_DATA "/blank-three-data-sets.itdb";
  ASSERT_TRUE(CopyFileW(std::wstring(blank.begin(), blank.end()).c_str(),
                        L"E:\\iPod_Control\\iTunes\\iTunesDB", TRUE));
  ProgressWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  // Three MiB: one full 2 MiB block and a part block. The add operation does not read the media.
  const std::string song(3 * 1024 * 1024, 's');
  const std::wstring source = folder_.Path() + L"song.mp3";
  ASSERT_TRUE(WriteFileBytes(source, song));

  auto writeMusic = ByOrdinal<KvWriteMusicExFn>(QO_ORDINAL_WRITE_MUSIC);
  auto getMusicInfo = ByOrdinal<KvGetMusicInfoExFn>(QO_ORDINAL_GET_MUSIC_INFO);
  auto deleteMusic = ByOrdinal<KvDeleteMusicExFn>(QO_ORDINAL_DELETE_MUSIC);
  auto generation = ByOrdinal<KvGetIpodGenerationFn>(QO_ORDINAL_GET_IPOD_GENERATION);
  ASSERT_TRUE(writeMusic && getMusicInfo && deleteMusic && generation);

  TrackEntry added;
  std::memset(&added, 0, sizeof added);
  DeviceSpace space{-1, -1};
  ASSERT_EQ(writeMusic(source.c_str(), L"Song", 1000, nullptr, &added, window.Handle(), &space),
            QO_WRITE_OK);
  const std::vector<Message> expected = {{QO_ADD_PROGRESS_MESSAGE, 0, 66},
                                         {QO_ADD_PROGRESS_MESSAGE, 0, 100},
                                         {QO_ADD_PROGRESS_MESSAGE, 100, 0}};
  EXPECT_EQ(window.Received(), expected);
  EXPECT_EQ(std::wstring(added.fileName), L"Song.mp3");
  EXPECT_EQ(std::wstring(added.devicePath), L"E:\\iPod_Control\\Music\\F23\\AAAA.mp3");
  EXPECT_EQ(added.fileSize, static_cast<int32_t>(song.size()));
  EXPECT_EQ(ReadFileBytes(added.devicePath) == song, true) << "the copy differs from the source";
  EXPECT_GT(space.totalMb, 0);
  EXPECT_GE(space.freeMb, 0);
  EXPECT_EQ(generation(), QO_GENERATION_EARLIER);

  // The extended listing, by name and by ordinal alike.
  auto listTracks = ByName<KvListTracksFn>("KvListTracks");
  ASSERT_NE(listTracks, nullptr);
  EXPECT_EQ(listTracks, ByOrdinal<KvListTracksFn>(QO_ORDINAL_LIST_TRACKS));
  std::vector<TrackDetails> details(2);
  std::memset(details.data(), 0, 2 * sizeof(TrackDetails));
  details[0].structSize = sizeof(TrackDetails);
  ASSERT_EQ(listTracks(nullptr, details.data(), 2, nullptr), 1);
  EXPECT_EQ(details[0].trackId, added.trackId);
  EXPECT_EQ(details[0].fileSize, added.fileSize);
  EXPECT_EQ(details[0].durationMs, 1000u);
  EXPECT_EQ(std::wstring(details[0].title), L"Song");
  EXPECT_EQ(std::wstring(details[0].devicePath), std::wstring(added.devicePath));

  // The playlist readers, whose 64-bit id argument is where an x86 call goes wrong first.
  auto listPlaylists = ByName<KvListPlaylistsFn>("KvListPlaylists");
  auto playlistTracks = ByName<KvGetPlaylistTracksFn>("KvGetPlaylistTracks");
  ASSERT_TRUE(listPlaylists && playlistTracks);
  EXPECT_EQ(listPlaylists, ByOrdinal<KvListPlaylistsFn>(QO_ORDINAL_LIST_PLAYLISTS));
  EXPECT_EQ(playlistTracks, ByOrdinal<KvGetPlaylistTracksFn>(QO_ORDINAL_GET_PLAYLIST_TRACKS));
  PlaylistDetails master{};
  master.structSize = sizeof master;
  ASSERT_EQ(listPlaylists(L"E:\\", &master, 1), 1);
  EXPECT_EQ(master.kind, static_cast<uint32_t>(QO_PLAYLIST_MASTER));
  EXPECT_EQ(master.trackCount, 1u);
  int32_t members[2] = {0, 0};
  ASSERT_EQ(playlistTracks(L"E:\\", master.playlistId, members, 2), 1);
  EXPECT_EQ(members[0], added.trackId);
  EXPECT_EQ(playlistTracks(L"E:\\", master.playlistId ^ 0x100000000ull, members, 2),
            QO_LIST_NO_SUCH_PLAYLIST);

  // The playlist writers: the arguments after the 64-bit id are where an x86 call slips.
  auto createPlaylist = ByName<KvCreatePlaylistFn>("KvCreatePlaylist");
  auto updatePlaylist = ByName<KvUpdatePlaylistFn>("KvUpdatePlaylist");
  auto deletePlaylist = ByName<KvDeletePlaylistFn>("KvDeletePlaylist");
  ASSERT_TRUE(createPlaylist && updatePlaylist && deletePlaylist);
  EXPECT_EQ(createPlaylist, ByOrdinal<KvCreatePlaylistFn>(QO_ORDINAL_CREATE_PLAYLIST));
  EXPECT_EQ(updatePlaylist, ByOrdinal<KvUpdatePlaylistFn>(QO_ORDINAL_UPDATE_PLAYLIST));
  EXPECT_EQ(deletePlaylist, ByOrdinal<KvDeletePlaylistFn>(QO_ORDINAL_DELETE_PLAYLIST));
  const int32_t twice[2] = {added.trackId, added.trackId};
  uint64_t made = 0;
  space = DeviceSpace{-1, -1};
  ASSERT_EQ(createPlaylist(L"E:\\", L"Road", twice, 1, &made, &space), QO_RESULT_OK);
  EXPECT_NE(made, 0u);
  EXPECT_GT(space.totalMb, 0);
  ASSERT_EQ(updatePlaylist(L"E:\\", made, L"Long road", twice, 2, nullptr), QO_RESULT_OK);
  PlaylistDetails both[3]{};
  both[0].structSize = sizeof(PlaylistDetails);
  ASSERT_EQ(listPlaylists(L"E:\\", both, 3), 2);
  EXPECT_EQ(both[1].playlistId, made);
  EXPECT_EQ(both[1].trackCount, 2u);
  EXPECT_EQ(std::wstring(both[1].name), L"Long road");
  EXPECT_EQ(deletePlaylist(L"E:\\", master.playlistId, nullptr), QO_RESULT_PLAYLIST_FIXED);
  EXPECT_EQ(deletePlaylist(L"E:\\", made ^ 0x100000000ull, nullptr), QO_RESULT_NO_SUCH_TRACK);
  ASSERT_EQ(deletePlaylist(L"E:\\", made, &space), QO_RESULT_OK);
  EXPECT_EQ(listPlaylists(L"E:\\", both, 3), 1);

  EXPECT_EQ(getMusicInfo(nullptr, nullptr, -1, nullptr), 1);
  std::vector<TrackEntry> listed(2);
  ASSERT_EQ(getMusicInfo(L"E:\\", listed.data(), 2, nullptr), 1);
  EXPECT_EQ(listed[0].trackId, added.trackId);
  EXPECT_EQ(listed[0].fileSize, added.fileSize);
  EXPECT_EQ(std::wstring(listed[0].fileName), std::wstring(added.fileName));
  EXPECT_EQ(std::wstring(listed[0].devicePath), std::wstring(added.devicePath));

  EXPECT_EQ(deleteMusic(nullptr, added.trackId, added.devicePath, &space), QO_DELETE_OK);
  EXPECT_EQ(GetFileAttributesW(added.devicePath), INVALID_FILE_ATTRIBUTES) << "file not deleted";
  EXPECT_EQ(getMusicInfo(nullptr, nullptr, -1, nullptr), 0);
}

TEST_F(DllHostTest, SetsUpABlankDevice) {
  if (!RunnerHasRemovable('E')) GTEST_SKIP() << "needs the Wine runner's removable drive E:";
  const DeviceScope device(L"E:\\");
  ASSERT_TRUE(CreateDirectoryW(L"E:\\iPod_Control", nullptr));
  auto initDevice = ByName<KvInitDeviceFn>("KvInitDevice");
  ASSERT_NE(initDevice, nullptr);
  EXPECT_EQ(initDevice, ByOrdinal<KvInitDeviceFn>(QO_ORDINAL_INIT_DEVICE));
  DeviceSpace space{-1, -1};
  ASSERT_EQ(initDevice(L"E:\\", L"Host's iPod", &space), QO_RESULT_OK);
  EXPECT_GT(space.totalMb, 0);
  EXPECT_NE(GetFileAttributesW(L"E:\\iPod_Control\\Music\\F19") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  auto listPlaylists = ByName<KvListPlaylistsFn>("KvListPlaylists");
  ASSERT_NE(listPlaylists, nullptr);
  PlaylistDetails master{};
  master.structSize = sizeof master;
  ASSERT_EQ(listPlaylists(L"E:\\", &master, 1), 1);
  EXPECT_EQ(master.kind, static_cast<uint32_t>(QO_PLAYLIST_MASTER));
  EXPECT_EQ(std::wstring(master.name), L"Host's iPod");
  EXPECT_EQ(master.trackCount, 0u);
  const std::string before = ReadFileBytes(L"E:\\iPod_Control\\iTunes\\iTunesDB");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(initDevice(L"E:\\", nullptr, nullptr), QO_RESULT_HAS_DATABASE);
  EXPECT_EQ(ReadFileBytes(L"E:\\iPod_Control\\iTunes\\iTunesDB") == before, true);
}

TEST_F(DllHostTest, InspectsARealMediaFile) {
  auto fileInfo = ByOrdinal<KvGetFileInfoFn>(QO_ORDINAL_GET_FILE_INFO);
  auto fileDuration = ByOrdinal<KvGetFileDurationFn>(QO_ORDINAL_GET_FILE_DURATION);
  ASSERT_TRUE(fileInfo && fileDuration);
  const std::string data = HALYARD_TEST_DATA "/cbr128-stereo-plain.mp3";
  const std::wstring path(data.begin(), data.end());
  MediaInfo record{};
  ASSERT_EQ(fileInfo(path.c_str(), &record), 1);
  EXPECT_EQ(record.fileType, 0x2033504Du) << "\"MP3 \", first character lowest";
  EXPECT_EQ(record.sampleRate, 44100u);
  EXPECT_EQ(record.channels, 2u);
  EXPECT_EQ(record.audioBitRate, 128000u);
  EXPECT_GT(record.durationMs, 0u);
  EXPECT_EQ(fileDuration(path.c_str()), static_cast<int32_t>(record.durationMs));
}

TEST_F(DllHostTest, ReadsTheTagsOfARealMediaFileByName) {
  auto fileTags = reinterpret_cast<KvGetFileTagsFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "KvGetFileTags")));
  ASSERT_NE(fileTags, nullptr);
  const std::string data = HALYARD_TEST_DATA "/vbr-joint-id3v2.mp3";
  const std::wstring path(data.begin(), data.end());
  MediaTags tags;
  std::memset(&tags, 0xA5, sizeof tags);
  tags.structSize = sizeof tags;
  ASSERT_EQ(fileTags(path.c_str(), &tags), 1);
  EXPECT_EQ(std::wstring(tags.title), L"Varied");
  EXPECT_EQ(std::wstring(tags.artist), L"Halyard");
  EXPECT_EQ(std::wstring(tags.album), L"");
  EXPECT_EQ(tags.mediaKind, static_cast<uint32_t>(QO_MEDIA_KIND_MUSIC));
  // LAME's extension states 576 samples of delay and 756 of padding around the 3 s of audio.
  EXPECT_EQ(tags.encoderDelay, 576u);
  EXPECT_EQ(tags.encoderPadding, 756u);
  EXPECT_EQ(tags.durationMs, 3000u);

  tags.structSize = 0;
  tags.title[0] = L'?';
  EXPECT_EQ(fileTags(path.c_str(), &tags), 0);
  EXPECT_EQ(tags.title[0], L'?') << "a record of unknown size was touched";
}

TEST_F(DllHostTest, EachExportAnswersWithoutADevice) {
  ProgressWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  const std::wstring missing = folder_.Path() + L"missing.mp3";

  auto writeMusic = ByOrdinal<KvWriteMusicExFn>(QO_ORDINAL_WRITE_MUSIC);
  auto getMusicInfo = ByOrdinal<KvGetMusicInfoExFn>(QO_ORDINAL_GET_MUSIC_INFO);
  auto deleteMusic = ByOrdinal<KvDeleteMusicExFn>(QO_ORDINAL_DELETE_MUSIC);
  auto fileDuration = ByOrdinal<KvGetFileDurationFn>(QO_ORDINAL_GET_FILE_DURATION);
  auto fileInfo = ByOrdinal<KvGetFileInfoFn>(QO_ORDINAL_GET_FILE_INFO);
  auto generation = ByOrdinal<KvGetIpodGenerationFn>(QO_ORDINAL_GET_IPOD_GENERATION);
  ASSERT_TRUE(writeMusic && getMusicInfo && deleteMusic && fileDuration && fileInfo && generation);

  // The drives the runner made are empty, so no device is found anywhere.
  EXPECT_EQ(writeMusic(missing.c_str(), nullptr, 1000, nullptr, nullptr, window.Handle(), nullptr),
            QO_WRITE_BAD_ARGUMENT);
  EXPECT_EQ(getMusicInfo(nullptr, nullptr, -1, nullptr), -1);
  EXPECT_EQ(deleteMusic(nullptr, 1, L"E:\\iPod_Control\\Music\\F23\\AAAA.mp3", nullptr),
            QO_DELETE_NO_DEVICE);
  EXPECT_EQ(fileDuration(missing.c_str()), 0);
  MediaInfo record;
  std::memset(&record, 0xA5, sizeof record);
  EXPECT_EQ(fileInfo(missing.c_str(), &record), 0);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&record)[0], 0xA5) << "record was touched";
  EXPECT_EQ(generation(), QO_GENERATION_NONE);
  auto listTracks = ByName<KvListTracksFn>("KvListTracks");
  ASSERT_NE(listTracks, nullptr);
  EXPECT_EQ(listTracks(nullptr, nullptr, 0, nullptr), QO_LIST_NOT_READ);
  EXPECT_TRUE(window.Received().empty());
  // The lines reached Qo_Log.dll through its ordinals.
  const std::string log = ReadFileBytes(logPath_);
  EXPECT_NE(log.find("Delete file from iPod error: Can't find iPod.\r"), std::string::npos) << log;
}

}  // namespace
