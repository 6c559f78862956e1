// The records and exports of Qo_Halyard.h as P/Invoke declarations, one to one: every record
// with the header's layout (sequential, natural alignment, fixed UTF-16 text fields), every
// export with its ordinal (1 to 5 have no names in the DLL), WINAPI and UTF-16 strings.
// QoHalyard.cs is the wrapper most programs want; these are for a program that wants the
// library exactly as C sees it.
//
// On Mono (Linux), Qo_Halyard.dll.config maps the library to libQo_Halyard.so and the ordinals
// to the names that the shared library exports.
using System;
using System.Runtime.InteropServices;

namespace QoHalyard.Native
{
    /// <summary>Properties of a media file on the computer: 96 bytes.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct MediaInfo
    {
        public uint FileType;       // four-character code, first character in the lowest byte
        public uint FileSize;
        public uint DurationMs;
        public uint TotalBitRate;
        public uint HasAudio;
        public uint HasVideo;
        public uint SampleRate;
        public uint Channels;
        public uint AudioCodec;     // "MP3 " or "AAC ", else 0
        public uint IsVbr;
        public uint AudioBitRate;
        public uint MaxBitRate;
        public uint AudioDuration;
        public uint Reserved;
        public uint Width;
        public uint Height;
        public uint VideoCodec;     // "XVID", "H264" or "H263", else 0
        public int VideoBitRate;
        public uint VideoFrameCount;
        public uint Gap76;
        public double FrameRate;
        public uint VideoDuration;
        public uint Gap92;
    }

    /// <summary>One track on the device: 1032 bytes.</summary>
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    public struct TrackEntry
    {
        public int TrackId;
        public int FileSize;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string FileName;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string DevicePath;
    }

    /// <summary>The device volume's size and free space, in MiB.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct DeviceSpace
    {
        public int TotalMb;
        public int FreeMb;
    }

    /// <summary>What a media file says about itself: 5,168 bytes. Make it with Create().</summary>
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    public struct MediaTags
    {
        public uint StructSize;
        public uint MediaKind;      // MediaKind bits
        public uint DurationMs;
        public uint EncoderDelay;
        public uint EncoderPadding;
        public int Year;
        public int TrackNumber;
        public int TrackCount;
        public int DiscNumber;
        public int DiscCount;
        public int Bpm;
        public uint Compilation;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Title;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Artist;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string AlbumArtist;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Album;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Genre;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Composer;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Comment;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string SortTitle;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string SortArtist;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string SortAlbum;

        public static MediaTags Create()
        {
            return new MediaTags { StructSize = (uint)Marshal.SizeOf(typeof(MediaTags)) };
        }
    }

    /// <summary>Which device this is and whether the library may write its database: 856
    /// bytes. Make it with Create().</summary>
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    public struct DeviceInfo
    {
        public uint StructSize;
        public uint Family;
        public uint Generation;
        public uint Signature;      // Signature values
        public uint DatabaseVersion;
        public uint DataSetCount;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)] public uint[] DataSetTypes;
        public uint TrackCount;
        public uint PlaylistCount;
        public uint Writable;
        public uint NotWritableReason;
        public uint MusicFolderCount;
        public uint SupportsVideo;
        public int TotalMb;
        public int FreeMb;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 16)] public string Root;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 32)] public string ModelNumber;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 128)] public string ModelName;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 64)] public string SerialNumber;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 64)] public string FirewireGuid;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 64)] public string FirmwareVersion;

        public static DeviceInfo Create()
        {
            return new DeviceInfo
            {
                StructSize = (uint)Marshal.SizeOf(typeof(DeviceInfo)),
                DataSetTypes = new uint[16],
            };
        }
    }

    /// <summary>One track with its metadata: 3,656 bytes. Make it with Create().</summary>
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    public struct TrackDetails
    {
        public uint StructSize;
        public int TrackId;
        public ulong DatabaseId;
        public int FileSize;
        public uint DurationMs;
        public uint BitRate;        // kbit/s, as the track record holds it
        public uint SampleRate;
        public uint MediaKind;
        public uint FileType;
        public int Year;
        public int TrackNumber;
        public int TrackCount;
        public int DiscNumber;
        public int DiscCount;
        public uint PlayCount;
        public uint Rating;         // 0 to 100
        public uint Reserved;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Title;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Artist;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string AlbumArtist;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Album;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Genre;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Composer;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string DevicePath;

        public static TrackDetails Create()
        {
            return new TrackDetails { StructSize = (uint)Marshal.SizeOf(typeof(TrackDetails)) };
        }
    }

    /// <summary>One playlist of the device (KvListPlaylists): 536 bytes.</summary>
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    public struct PlaylistDetails
    {
        public uint StructSize;
        public uint Kind;           // PlaylistKind
        public ulong PlaylistId;
        public uint TrackCount;     // its items, repeats counted
        public uint Reserved;
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 256)] public string Name;

        public static PlaylistDetails Create()
        {
            return new PlaylistDetails
            {
                StructSize = (uint)Marshal.SizeOf(typeof(PlaylistDetails))
            };
        }
    }

    /// <summary>PlaylistDetails.Kind.</summary>
    public enum PlaylistKind : uint
    {
        Master = 1, Normal = 2, Smart = 3, Podcasts = 4,
    }

    /// <summary>MediaTags.MediaKind and TrackDetails.MediaKind bits.</summary>
    [Flags]
    public enum MediaKind : uint
    {
        Music = 0x01, Movie = 0x02, Podcast = 0x04, Audiobook = 0x08, MusicVideo = 0x20,
        TvShow = 0x40,
    }

    /// <summary>KvUpdateTrack's fields: which parts of the MediaTags record (and the rating)
    /// to store. Track stores TrackNumber with TrackCount, Disc DiscNumber with
    /// DiscCount.</summary>
    [Flags]
    public enum TrackFields : uint
    {
        Title = 0x00001, Artist = 0x00002, AlbumArtist = 0x00004, Album = 0x00008,
        Genre = 0x00010, Composer = 0x00020, Comment = 0x00040, SortTitle = 0x00080,
        SortArtist = 0x00100, SortAlbum = 0x00200, Year = 0x00400, Track = 0x00800,
        Disc = 0x01000, Bpm = 0x02000, Compilation = 0x04000, MediaKind = 0x08000,
        Rating = 0x10000,
    }

    /// <summary>DeviceInfo.Signature: what the device needs beside a plain database.</summary>
    public enum Signature : uint
    {
        None = 0, Hash58 = 1, Hash72 = 2, HashAB = 3, Shuffle = 4, Unknown = 0xFFFFFFFF,
    }

    /// <summary>The messages of KvWriteMusicEx and KvAddTrack (Add), KvCopyFile (Copy).</summary>
    public static class ProgressMessages
    {
        public const int Add = 4026;
        public const int Copy = 4027;
        /// <summary>The answer to Add that stops KvAddTrack's copy (QO_CANCEL_COPY).</summary>
        public const int CancelCopy = 0x43414E43;
    }

    /// <summary>The exports. Strings are UTF-16; a null drive lets the library find the
    /// device. Results are as Qo_Halyard.h and docs/hosts.md give them.</summary>
    public static class Exports
    {
        public const string Library = "Qo_Halyard.dll";

        [DllImport(Library, EntryPoint = "#1", CallingConvention = CallingConvention.Winapi,
                   CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KvGetMusicInfoEx(string drive, [In, Out] TrackEntry[] entries,
                                                  int maxCount, out DeviceSpace space);

        [DllImport(Library, EntryPoint = "#2", CallingConvention = CallingConvention.Winapi,
                   CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KvDeleteMusicEx(string drive, int trackId, string mediaPath,
                                                 out DeviceSpace space);

        [DllImport(Library, EntryPoint = "#3", CallingConvention = CallingConvention.Winapi,
                   CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KvWriteMusicEx(string sourcePath, string title, int durationMs,
                                                string drive, out TrackEntry entry,
                                                IntPtr progressWindow, out DeviceSpace space);

        [DllImport(Library, EntryPoint = "#4", CallingConvention = CallingConvention.Winapi,
                   CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KvGetFileDuration(string path);

        [DllImport(Library, EntryPoint = "#5", CallingConvention = CallingConvention.Winapi,
                   CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KvCopyFile(string sourcePath, string destinationPath,
                                            IntPtr progressWindow);

        [DllImport(Library, EntryPoint = "KvGetFileInfo",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvGetFileInfo(string path, out MediaInfo record);

        [DllImport(Library, EntryPoint = "KvGetIpodGeneration",
                   CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvGetIpodGeneration();

        [DllImport(Library, EntryPoint = "KvGetFileTags",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvGetFileTags(string path, ref MediaTags tags);

        [DllImport(Library, EntryPoint = "KvGetDeviceInfo",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvGetDeviceInfo(string drive, ref DeviceInfo info);

        /// <summary>entries null: the track count. Otherwise entries[0].StructSize must be
        /// set (TrackDetails.Create()).</summary>
        [DllImport(Library, EntryPoint = "KvListTracks",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvListTracks(string drive, [In, Out] TrackDetails[] entries,
                                              int maxCount, out DeviceSpace space);

        /// <summary>With the host's tags: each field of them wins.</summary>
        [DllImport(Library, EntryPoint = "KvAddTrack",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvAddTrack(string sourcePath, ref MediaTags tags, string drive,
                                            ref TrackDetails added, IntPtr progressWindow,
                                            out DeviceSpace space);

        /// <summary>tags IntPtr.Zero: the tags are read from the file.</summary>
        [DllImport(Library, EntryPoint = "KvAddTrack",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvAddTrack(string sourcePath, IntPtr tags, string drive,
                                            ref TrackDetails added, IntPtr progressWindow,
                                            out DeviceSpace space);

        [DllImport(Library, EntryPoint = "KvDeleteTrack",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvDeleteTrack(string drive, int trackId, out DeviceSpace space);

        /// <summary>entries null: the playlist count. Otherwise entries[0].StructSize must be
        /// set (PlaylistDetails.Create()).</summary>
        [DllImport(Library, EntryPoint = "KvListPlaylists",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvListPlaylists(string drive,
                                                 [In, Out] PlaylistDetails[] entries,
                                                 int maxCount);

        /// <summary>trackIds null: the item count.</summary>
        [DllImport(Library, EntryPoint = "KvGetPlaylistTracks",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvGetPlaylistTracks(string drive, ulong playlistId,
                                                     [Out] int[] trackIds, int maxCount);

        [DllImport(Library, EntryPoint = "KvCreatePlaylist",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvCreatePlaylist(string drive, string name, int[] trackIds,
                                                  int count, out ulong playlistId,
                                                  out DeviceSpace space);

        /// <summary>name null keeps the name; trackIds null with count -1 keeps the
        /// members.</summary>
        [DllImport(Library, EntryPoint = "KvUpdatePlaylist",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvUpdatePlaylist(string drive, ulong playlistId, string name,
                                                  int[] trackIds, int count,
                                                  out DeviceSpace space);

        [DllImport(Library, EntryPoint = "KvDeletePlaylist",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvDeletePlaylist(string drive, ulong playlistId,
                                                  out DeviceSpace space);

        /// <summary>rating 0 to 100, stored with TrackFields.Rating.</summary>
        [DllImport(Library, EntryPoint = "KvUpdateTrack",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvUpdateTrack(string drive, int trackId, ref MediaTags tags,
                                               TrackFields fields, int rating,
                                               ref TrackDetails updated, out DeviceSpace space);

        /// <summary>tags IntPtr.Zero: only the rating is stored.</summary>
        [DllImport(Library, EntryPoint = "KvUpdateTrack",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvUpdateTrack(string drive, int trackId, IntPtr tags,
                                               TrackFields fields, int rating,
                                               ref TrackDetails updated, out DeviceSpace space);

        /// <summary>name null or empty: the master playlist is named "iPod".</summary>
        [DllImport(Library, EntryPoint = "KvInitDevice",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvInitDevice(string drive, string name, out DeviceSpace space);

        /// <summary>imagePath null: the track's cover art is removed.</summary>
        [DllImport(Library, EntryPoint = "KvSetTrackArtwork",
                   CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode,
                   ExactSpelling = true)]
        public static extern int KvSetTrackArtwork(string drive, int trackId, string imagePath,
                                                   out DeviceSpace space);
    }
}
