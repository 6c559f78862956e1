// Qo_Halyard for .NET programs: methods that return records or throw HalyardException when
// the library reports a failure, over the declarations of QoHalyard.Native.cs.
//
//   var device = new Device(@"E:\");            // or new Device() to let the library find it
//   foreach (var track in device.Tracks()) Console.WriteLine(track.FileName);
//   var info = MediaFile.Inspect(@"C:\Music\song.mp3");
//   device.Progress += (sender, e) => bar.Value = e.Percent;   // Windows: progress of a copy
//   var added = device.Add(@"C:\Music\song.mp3");   // with its tags (KvAddTrack)
//   device.UpdateTrack(added.TrackId, null, TrackFields.Rating, 80);   // four stars
//   device.DeleteTrack(added.TrackId);
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using QoHalyard.Native;

namespace QoHalyard
{
    /// <summary>A call into the library that failed: Export returned Result.</summary>
    public class HalyardException : Exception
    {
        public string Export { get; private set; }
        public int Result { get; private set; }

        public HalyardException(string export, int result, string meaning)
            : base(export + " returned " + result + ": " + meaning)
        {
            Export = export;
            Result = result;
        }
    }

    /// <summary>A track on the device as the listing gives it.</summary>
    public sealed class Track
    {
        public int Id { get; private set; }
        public int FileSize { get; private set; }
        public string FileName { get; private set; }
        public string DevicePath { get; private set; }

        internal Track(TrackEntry entry)
        {
            Id = entry.TrackId;
            FileSize = entry.FileSize;
            FileName = entry.FileName ?? "";
            DevicePath = entry.DevicePath ?? "";
        }
    }

    /// <summary>The percentage of a copy, from the library's progress messages.</summary>
    public sealed class ProgressEventArgs : EventArgs
    {
        public int Percent { get; private set; }
        public bool Done { get; private set; }
        /// <summary>Set by a handler to stop the copy of Add (KvAddTrack), which then throws
        /// HalyardException with Result 18 and leaves the device as it was. The other copies go
        /// on whatever it says.</summary>
        public bool Cancel { get; set; }

        public ProgressEventArgs(int percent, bool done)
        {
            Percent = percent;
            Done = done;
        }
    }

    /// <summary>Media files on the computer.</summary>
    public static class MediaFile
    {
        /// <summary>The file's properties (KvGetFileInfo).</summary>
        public static MediaInfo Inspect(string path)
        {
            MediaInfo info;
            if (Exports.KvGetFileInfo(path, out info) != 1)
                throw new HalyardException("KvGetFileInfo", 0,
                                           path + " does not inspect as a media file");
            return info;
        }

        /// <summary>The playing time in ms (KvGetFileDuration); 0 when not inspected.</summary>
        public static int DurationMs(string path)
        {
            return Exports.KvGetFileDuration(path);
        }

        /// <summary>The file's tags (KvGetFileTags).</summary>
        public static MediaTags ReadTags(string path)
        {
            var tags = MediaTags.Create();
            if (Exports.KvGetFileTags(path, ref tags) != 1)
                throw new HalyardException("KvGetFileTags", 0,
                                           path + " does not inspect as a media file");
            return tags;
        }

        /// <summary>A four-character code of MediaInfo as text ("MP3 "); "" for 0.</summary>
        public static string CodeText(uint code)
        {
            if (code == 0) return "";
            var text = new char[4];
            for (int i = 0; i < 4; ++i) text[i] = (char)((code >> (8 * i)) & 0xFF);
            return new string(text);
        }
    }

    /// <summary>The device on a drive ("E:\"), or the one the library finds (drive null).
    /// Calls that change the device must not overlap: the library takes no lock.</summary>
    public sealed class Device
    {
        public string Drive { get; private set; }

        /// <summary>Raised during Add, AddBasic and CopyFile on Windows, from the library's
        /// progress messages (a message-only window of the calling thread).</summary>
        public event EventHandler<ProgressEventArgs> Progress;

        public Device(string drive = null)
        {
            Drive = drive;
        }

        /// <summary>Every track (KvGetMusicInfoEx).</summary>
        public IList<Track> Tracks()
        {
            DeviceSpace space;
            int count = Exports.KvGetMusicInfoEx(Drive, null, -1, out space);
            if (count < 0) throw new HalyardException("KvGetMusicInfoEx", count, NoDevice);
            var entries = new TrackEntry[Math.Max(count, 1)];
            int listed = Exports.KvGetMusicInfoEx(Drive, entries, count, out space);
            if (listed < 0) throw new HalyardException("KvGetMusicInfoEx", listed, NoDevice);
            var tracks = new List<Track>(listed);
            for (int i = 0; i < listed; ++i) tracks.Add(new Track(entries[i]));
            return tracks;
        }

        /// <summary>The device's size and free space (KvGetMusicInfoEx).</summary>
        public DeviceSpace Space()
        {
            DeviceSpace space;
            int result = Exports.KvGetMusicInfoEx(Drive, null, 0, out space);
            if (result < 0) throw new HalyardException("KvGetMusicInfoEx", result, NoDevice);
            return space;
        }

        /// <summary>The basic add of the first exports (KvWriteMusicEx): copies a file onto the
        /// device as a track with a title and a duration alone, no artist, album or genre. The
        /// title is the file's name without its extension unless given; the duration is the
        /// file's. The library does not inspect the file: one that is not media is copied too.
        /// Add is the add with metadata.</summary>
        public Track AddBasic(string path, string title = null, int? durationMs = null)
        {
            TrackEntry entry;
            DeviceSpace space;
            int result;
            using (var window = ProgressWindow.For(this))
            {
                result = Exports.KvWriteMusicEx(
                    path, title ?? Path.GetFileNameWithoutExtension(path),
                    durationMs ?? MediaFile.DurationMs(path), Drive, out entry, window.Handle,
                    out space);
            }
            if (result != 0)
                throw new HalyardException("KvWriteMusicEx", result, WriteMeaning(result));
            return new Track(entry);
        }

        /// <summary>Removes a track and deletes its file (KvDeleteMusicEx).</summary>
        public void Delete(Track track)
        {
            DeviceSpace space;
            int result = Exports.KvDeleteMusicEx(Drive, track.Id, track.DevicePath, out space);
            if (result != 0)
                throw new HalyardException("KvDeleteMusicEx", result,
                                           result == 4 ? NoDevice : NotRewritten);
        }

        /// <summary>Copies any file, with the Progress event (KvCopyFile).</summary>
        public void CopyFile(string source, string destination)
        {
            int result;
            using (var window = ProgressWindow.For(this))
            {
                result = Exports.KvCopyFile(source, destination, window.Handle);
            }
            if (result != 1)
                throw new HalyardException("KvCopyFile", result, source + " was not copied");
        }

        /// <summary>Which device this is (KvGetDeviceInfo).</summary>
        public DeviceInfo Info()
        {
            var info = DeviceInfo.Create();
            int result = Exports.KvGetDeviceInfo(Drive, ref info);
            if (result != 0) throw new HalyardException("KvGetDeviceInfo", result, Meaning(result));
            return info;
        }

        /// <summary>Every track with its metadata (KvListTracks).</summary>
        public IList<TrackDetails> Details()
        {
            DeviceSpace space;
            int count = Exports.KvListTracks(Drive, null, 0, out space);
            if (count < 0) throw new HalyardException("KvListTracks", count, ListMeaning(count));
            var entries = new TrackDetails[Math.Max(count, 1)];
            entries[0] = TrackDetails.Create();
            int listed = Exports.KvListTracks(Drive, entries, count, out space);
            if (listed < 0) throw new HalyardException("KvListTracks", listed, ListMeaning(listed));
            var details = new List<TrackDetails>(listed);
            for (int i = 0; i < listed; ++i) details.Add(entries[i]);
            return details;
        }

        /// <summary>Copies a media file onto the device with its metadata (KvAddTrack): the
        /// file's own tags, or the given ones (MediaTags.Create(), then the fields to set). A
        /// file already in the device's music folders is entered where it is. Throws
        /// HalyardException on every failure: a file that is not media, no device, a database
        /// the library does not write, too little space.</summary>
        public TrackDetails Add(string path, MediaTags? tags = null)
        {
            var added = TrackDetails.Create();
            DeviceSpace space;
            int result;
            using (var window = ProgressWindow.For(this))
            {
                if (tags.HasValue)
                {
                    var given = tags.Value;
                    result = Exports.KvAddTrack(path, ref given, Drive, ref added, window.Handle,
                                                out space);
                }
                else
                {
                    result = Exports.KvAddTrack(path, IntPtr.Zero, Drive, ref added,
                                                window.Handle, out space);
                }
            }
            if (result != 0) throw new HalyardException("KvAddTrack", result, Meaning(result));
            return added;
        }

        /// <summary>Corrects a track's details (KvUpdateTrack): the parts of tags that fields
        /// names (an empty or null text removes it), and with TrackFields.Rating the rating, 0
        /// to 100, stored in whole stars of 20. tags may be null when fields names only the
        /// rating. Returns the track as Details lists it; throws HalyardException (12 for no
        /// such track) with nothing changed.</summary>
        public TrackDetails UpdateTrack(int trackId, MediaTags? tags, TrackFields fields,
                                        int rating = 0)
        {
            var updated = TrackDetails.Create();
            DeviceSpace space;
            int result;
            if (tags.HasValue)
            {
                var given = tags.Value;
                result = Exports.KvUpdateTrack(Drive, trackId, ref given, fields, rating,
                                               ref updated, out space);
            }
            else
            {
                result = Exports.KvUpdateTrack(Drive, trackId, IntPtr.Zero, fields, rating,
                                               ref updated, out space);
            }
            if (result != 0) throw new HalyardException("KvUpdateTrack", result, Meaning(result));
            return updated;
        }

        /// <summary>Gives a track the cover art of imagePath (KvSetTrackArtwork): a JPEG, PNG
        /// or BMP file, or a song whose embedded picture is taken; null removes the track's art.
        /// Returns the device's space; throws HalyardException (15 no picture the library
        /// reads, 17 a device without a colour screen) with nothing changed.</summary>
        public DeviceSpace SetArtwork(int trackId, string imagePath)
        {
            DeviceSpace space;
            int result = Exports.KvSetTrackArtwork(Drive, trackId, imagePath, out space);
            if (result != 0)
                throw new HalyardException("KvSetTrackArtwork", result, Meaning(result));
            return space;
        }

        /// <summary>Removes a track from every playlist, then its file (KvDeleteTrack).</summary>
        public void DeleteTrack(int trackId)
        {
            DeviceSpace space;
            int result = Exports.KvDeleteTrack(Drive, trackId, out space);
            if (result != 0) throw new HalyardException("KvDeleteTrack", result, Meaning(result));
        }

        /// <summary>Every playlist the device shows, the master first (KvListPlaylists).</summary>
        public IList<PlaylistDetails> Playlists()
        {
            int count = Exports.KvListPlaylists(Drive, null, 0);
            if (count < 0)
                throw new HalyardException("KvListPlaylists", count, ListMeaning(count));
            var entries = new PlaylistDetails[Math.Max(count, 1)];
            entries[0] = PlaylistDetails.Create();
            int listed = Exports.KvListPlaylists(Drive, entries, count);
            if (listed < 0)
                throw new HalyardException("KvListPlaylists", listed, ListMeaning(listed));
            var playlists = new List<PlaylistDetails>(listed);
            for (int i = 0; i < listed; ++i) playlists.Add(entries[i]);
            return playlists;
        }

        /// <summary>The track ids of a playlist's items in its order, repeats kept
        /// (KvGetPlaylistTracks).</summary>
        public IList<int> PlaylistTracks(ulong playlistId)
        {
            int count = Exports.KvGetPlaylistTracks(Drive, playlistId, null, 0);
            if (count < 0)
                throw new HalyardException("KvGetPlaylistTracks", count, ListMeaning(count));
            var ids = new int[Math.Max(count, 1)];
            int filled = Exports.KvGetPlaylistTracks(Drive, playlistId, ids, count);
            if (filled < 0)
                throw new HalyardException("KvGetPlaylistTracks", filled, ListMeaning(filled));
            var tracks = new List<int>(filled);
            for (int i = 0; i < Math.Min(filled, count); ++i) tracks.Add(ids[i]);
            return tracks;
        }

        /// <summary>Makes a normal playlist of the tracks in that order (KvCreatePlaylist);
        /// its id.</summary>
        public ulong CreatePlaylist(string name, params int[] trackIds)
        {
            ulong id;
            DeviceSpace space;
            int result = Exports.KvCreatePlaylist(Drive, name, trackIds, trackIds.Length, out id,
                                                  out space);
            if (result != 0)
                throw new HalyardException("KvCreatePlaylist", result, PlaylistMeaning(result));
            return id;
        }

        /// <summary>Renames a playlist (name null keeps it) and replaces its members
        /// (trackIds null keeps them, empty empties it) (KvUpdatePlaylist).</summary>
        public void UpdatePlaylist(ulong playlistId, string name, int[] trackIds)
        {
            DeviceSpace space;
            int result = Exports.KvUpdatePlaylist(Drive, playlistId, name, trackIds,
                                                  trackIds == null ? -1 : trackIds.Length,
                                                  out space);
            if (result != 0)
                throw new HalyardException("KvUpdatePlaylist", result, PlaylistMeaning(result));
        }

        /// <summary>Removes a playlist, never its tracks (KvDeletePlaylist).</summary>
        public void DeletePlaylist(ulong playlistId)
        {
            DeviceSpace space;
            int result = Exports.KvDeletePlaylist(Drive, playlistId, out space);
            if (result != 0)
                throw new HalyardException("KvDeletePlaylist", result, PlaylistMeaning(result));
        }

        /// <summary>Sets up a device that has an iPod_Control folder and no database
        /// (KvInitDevice): a database with no track and the master playlist named
        /// <paramref name="name"/> (null or empty: "iPod"), signed when the model needs it, and
        /// the model's music folders. The drive must be given. Throws with result 14, nothing
        /// changed, when the device has a database already.</summary>
        public DeviceSpace Init(string name = null)
        {
            DeviceSpace space;
            int result = Exports.KvInitDevice(Drive, name, out space);
            if (result != 0) throw new HalyardException("KvInitDevice", result, Meaning(result));
            return space;
        }

        // True when a handler asked to stop the copy.
        internal bool RaiseProgress(int percent, bool done)
        {
            var handler = Progress;
            if (handler == null) return false;
            var e = new ProgressEventArgs(percent, done);
            handler(this, e);
            return e.Cancel;
        }

        internal bool HasProgressHandlers
        {
            get { return Progress != null; }
        }

        private const string NoDevice = "no device found, or its database does not open";
        private const string NotRewritten =
            "the database is of the later kind, damaged, or was not rewritten";

        private static string WriteMeaning(int result)
        {
            switch (result)
            {
                case 1: return "bad argument, or the media file was not opened";
                case 2: return "not enough free space";
                case 3: return "the copy failed";
                case 4: return NoDevice;
                case 5:
                    return "a folder was not created, the database is of the later kind, " +
                           "or it was not rewritten";
                case 6: return "the database was not read";
                default: return "failed";
            }
        }

        private static string Meaning(int result)
        {
            switch (result)
            {
                case 1: return "bad argument";
                case 2: return "not enough free space";
                case 3: return "the copy failed";
                case 4: return "no device found";
                case 5: return "the database was not rewritten (the previous one is back)";
                case 6: return "the database is missing or was not read";
                case 8: return "the device needs a database signature or an iTunesSD file";
                case 9: return "the source is not a media file the library inspects";
                case 10: return "the source is 4 GiB or larger";
                case 11: return "the database is damaged";
                case 12: return "no track has this identifier";
                case 13: return "the playlist cannot be changed this way";
                case 14: return "the device already has a database";
                case 15: return "no picture the library can read";
                case 16:
                    return "the device's signing key is unknown or does not reproduce its " +
                           "database's signature";
                case 17: return "the device cannot show or play this";
                case 18: return "cancelled by the host";
                case 19: return "another program is writing the device";
                default: return "failed";
            }
        }

        // The playlist writers' 12 and 13 say more than the tracks'.
        private static string PlaylistMeaning(int result)
        {
            switch (result)
            {
                case 12: return "no playlist has this id, or a member names no track";
                case 13:
                    return "the master, a smart or the podcasts playlist keeps its members, the " +
                           "master is never deleted, and a playlist without an id of its own " +
                           "(0) is not changed";
                default: return Meaning(result);
            }
        }

        private static string ListMeaning(int result)
        {
            switch (result)
            {
                case -1: return "no device, or its database is missing or unreadable";
                case -2: return "a record size the library does not know";
                case -11: return "the database is damaged";
                case -12: return "no playlist has this id";
                default: return "failed";
            }
        }
    }
}
