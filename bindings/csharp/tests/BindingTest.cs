// The C# binding against the Linux build of the library, under Mono. Run by
// tests/bindings/csharp_binding_test.sh, which passes in the environment:
//   HALYARD_RECORD_LAYOUT  the program that prints the header's record layouts
//   HALYARD_TEST_DATA      tests/data
//   HALYARD_DEVICE_FOLDER  a blank device folder, which the library has as the drive E:
// Prints one line per check and exits with 1 when any failed.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using QoHalyard;
using QoHalyard.Native;

static class BindingTest
{
    static int failures;

    static void Check(bool condition, string what)
    {
        Console.WriteLine((condition ? "ok: " : "FAIL: ") + what);
        if (!condition) ++failures;
    }

    static void Equal<T>(T expected, T actual, string what)
    {
        bool same = EqualityComparer<T>.Default.Equals(expected, actual);
        Check(same, what + (same ? "" : " (expected " + expected + ", got " + actual + ")"));
    }

    // {record: (size, [(field, offset)])} as the C compiler lays out the header.
    static Dictionary<string, KeyValuePair<int, List<KeyValuePair<string, int>>>> HeaderLayouts()
    {
        string program = Environment.GetEnvironmentVariable("HALYARD_RECORD_LAYOUT");
        var start = new ProcessStartInfo(program)
        {
            UseShellExecute = false,
            RedirectStandardOutput = true,
        };
        var layouts = new Dictionary<string, KeyValuePair<int, List<KeyValuePair<string, int>>>>();
        using (var process = Process.Start(start))
        {
            string line;
            while ((line = process.StandardOutput.ReadLine()) != null)
            {
                string[] words = line.Split(' ');
                string[] name = words[0].Split('.');
                if (name.Length == 1)
                {
                    layouts[name[0]] = new KeyValuePair<int, List<KeyValuePair<string, int>>>(
                        int.Parse(words[1]), new List<KeyValuePair<string, int>>());
                }
                else
                {
                    layouts[name[0]].Value.Add(
                        new KeyValuePair<string, int>(name[1], int.Parse(words[1])));
                }
            }
            process.WaitForExit();
            Equal(0, process.ExitCode, "the layout program ran");
        }
        return layouts;
    }

    static void RecordsHaveTheHeaderLayout()
    {
        var layouts = HeaderLayouts();
        var records = typeof(Exports).Assembly.GetTypes()
                          .Where(t => t.Namespace == "QoHalyard.Native" && t.IsValueType &&
                                      !t.IsEnum)
                          .ToList();
        Equal(string.Join(",", layouts.Keys.OrderBy(k => k)),
              string.Join(",", records.Select(t => t.Name).OrderBy(k => k)),
              "every record of the header is bound, and no other");
        foreach (var record in records)
        {
            if (!layouts.ContainsKey(record.Name)) continue;
            var layout = layouts[record.Name];
            Equal(layout.Key, Marshal.SizeOf(record), record.Name + " size");
            // Declaration order; C's lowerCamelCase is .NET's PascalCase.
            var fields = record.GetFields(BindingFlags.Public | BindingFlags.Instance)
                             .OrderBy(f => Marshal.OffsetOf(record, f.Name).ToInt64())
                             .ToList();
            Equal(string.Join(",", layout.Value.Select(f => f.Key.ToLowerInvariant())),
                  string.Join(",", fields.Select(f => f.Name.ToLowerInvariant())),
                  record.Name + " fields in the header's order");
            foreach (var field in layout.Value)
            {
                var ours = fields.FirstOrDefault(
                    f => string.Equals(f.Name, field.Key, StringComparison.OrdinalIgnoreCase));
                if (ours == null) continue;
                Equal(field.Value, (int)Marshal.OffsetOf(record, ours.Name).ToInt64(),
                      record.Name + "." + ours.Name + " offset");
            }
        }
    }

    static string Song
    {
        get { return Path.Combine(Environment.GetEnvironmentVariable("HALYARD_TEST_DATA"),
                                  "cbr64-mono.mp3"); }
    }

    static void InspectReadsTheMediaFile()
    {
        MediaInfo info = MediaFile.Inspect(Song);
        Equal("MP3 ", MediaFile.CodeText(info.FileType), "inspect: file type");
        Equal("MP3 ", MediaFile.CodeText(info.AudioCodec), "inspect: audio codec");
        Equal(44100u, info.SampleRate, "inspect: sample rate");
        Equal(1u, info.Channels, "inspect: channels");
        Equal((uint)new FileInfo(Song).Length, info.FileSize, "inspect: file size");
        Equal((int)info.DurationMs, MediaFile.DurationMs(Song), "duration as inspect has it");
        Check(info.DurationMs > 0, "inspect: a duration");

        string notMedia = Path.GetTempFileName();
        File.WriteAllText(notMedia, "not a song");
        try
        {
            MediaFile.Inspect(notMedia);
            Check(false, "inspect of a text file throws");
        }
        catch (HalyardException failure)
        {
            Equal("KvGetFileInfo", failure.Export, "inspect of a text file throws");
        }
        finally
        {
            File.Delete(notMedia);
        }
    }

    static void RoundTripOnABlankDevice()
    {
        string folder = Environment.GetEnvironmentVariable("HALYARD_DEVICE_FOLDER");
        var device = new Device(@"E:\");
        Equal(0, device.Tracks().Count, "a blank device has no tracks");

        Track added = device.AddBasic(Song, "First song");
        Equal(1, added.Id, "add: the first track's identifier");
        Equal("First song.mp3", added.FileName, "add: the track's name");
        Equal(@"E:\iPod_Control\Music\F23\AAAA.mp3", added.DevicePath, "add: the device path");
        string copy = Path.Combine(folder, "iPod_Control", "Music", "F23", "AAAA.mp3");
        Check(File.Exists(copy) &&
                  File.ReadAllBytes(copy).SequenceEqual(File.ReadAllBytes(Song)),
              "add: an exact copy on the device");

        var tracks = device.Tracks();
        Equal(1, tracks.Count, "list after the add: one track");
        if (tracks.Count == 1)
        {
            Equal(added.Id, tracks[0].Id, "list: the added track's identifier");
            Equal(added.FileName, tracks[0].FileName, "list: the added track's name");
            Equal(added.DevicePath, tracks[0].DevicePath, "list: the added track's path");
            Equal((int)new FileInfo(Song).Length, tracks[0].FileSize, "list: the file's size");
        }
        DeviceSpace space = device.Space();
        Check(space.TotalMb > 0 && space.FreeMb <= space.TotalMb, "space: free within total");

        device.Delete(added);
        Equal(0, device.Tracks().Count, "list after the delete: no track");
        Check(!File.Exists(copy), "delete: the copy is gone");

        try
        {
            new Device(@"H:\").Tracks();
            Check(false, "a drive without a device throws");
        }
        catch (HalyardException failure)
        {
            Equal(-1, failure.Result, "a drive without a device throws with -1");
        }
    }

    static string HostPath(string folder, string devicePath)
    {
        return Path.Combine(folder, devicePath.Substring(3).Replace('\\', '/'));
    }

    static void AddTrackAndDeleteTrackOnABlankDevice()
    {
        string folder = Environment.GetEnvironmentVariable("HALYARD_DEVICE_FOLDER");
        var device = new Device(@"E:\");
        MediaTags given = MediaTags.Create();
        given.Title = "Given title";
        given.Artist = "Zo\u00eb \U0001F3B5";
        given.Year = 1999;
        given.TrackNumber = 3;
        TrackDetails added = device.Add(Song, given);
        Equal("Given title", added.Title, "add track: the given title");
        Equal("Zo\u00eb \U0001F3B5", added.Artist, "add track: the given artist, UTF-16 whole");
        Equal(1999, added.Year, "add track: the given year");
        Equal(3, added.TrackNumber, "add track: the given track number");
        Equal((uint)Marshal.SizeOf(typeof(TrackDetails)), added.StructSize,
              "add track: the record's size");
        string copy = HostPath(folder, added.DevicePath);
        Check(File.Exists(copy) &&
                  File.ReadAllBytes(copy).SequenceEqual(File.ReadAllBytes(Song)),
              "add track: an exact copy on the device");
        var listed = device.Tracks();
        Check(listed.Count == 1 && listed[0].Id == added.TrackId &&
                  listed[0].FileName == "Given title.mp3",
              "list: the added track");
        var details = device.Details();
        Equal(1, details.Count, "list tracks: one track");
        if (details.Count == 1)
        {
            // KvAddTrack fills its record as KvListTracks lists the track.
            Equal(added.TrackId, details[0].TrackId, "list tracks: the identifier");
            Equal(added.DatabaseId, details[0].DatabaseId, "list tracks: the database id");
            Equal(added.Title, details[0].Title, "list tracks: the title");
            Equal(added.Artist, details[0].Artist, "list tracks: the artist");
            Equal(added.Year, details[0].Year, "list tracks: the year");
            Equal(added.DevicePath, details[0].DevicePath, "list tracks: the device path");
            Equal(added.FileSize, details[0].FileSize, "list tracks: the file size");
        }

        device.DeleteTrack(added.TrackId);
        Equal(0, device.Tracks().Count, "delete track: no track left");
        Equal(0, device.Details().Count, "list tracks: none after the delete");
        Check(!File.Exists(copy), "delete track: the copy is gone");
        try
        {
            device.DeleteTrack(added.TrackId);
            Check(false, "deleting a deleted track throws");
        }
        catch (HalyardException failure)
        {
            Equal(12, failure.Result, "deleting a deleted track throws with 12");
        }
    }

    static void UpdateTrackStoresWhatItNames()
    {
        var device = new Device(@"E:\");
        MediaTags given = MediaTags.Create();
        given.Title = "Wrong title";
        given.Album = "Some album";
        given.Year = 1999;
        TrackDetails added = device.Add(Song, given);
        try
        {
            MediaTags fix = MediaTags.Create();
            fix.Title = "Right \U0001F3B5";
            TrackDetails updated = device.UpdateTrack(
                added.TrackId, fix, TrackFields.Title | TrackFields.Album | TrackFields.Rating,
                99);
            Equal("Right \U0001F3B5", updated.Title, "update track: the new title");
            Equal("", updated.Album, "update track: a null text clears the album");
            Equal(1999, updated.Year, "update track: the year not named is kept");
            Equal(80u, updated.Rating, "update track: whole stars, rounded down");
            var details = device.Details();
            Check(details.Count == 1 && details[0].Title == updated.Title &&
                      details[0].Album == "" && details[0].Rating == 80u,
                  "update track: the listing shows what was stored");
            updated = device.UpdateTrack(added.TrackId, null, TrackFields.Rating, 20);
            Equal(20u, updated.Rating, "update track: the rating alone, without tags");
            Equal("Right \U0001F3B5", updated.Title, "update track: the rating alone keeps the title");

            var refusals = new[] {
                new { Id = added.TrackId + 1, Fields = TrackFields.Title, Rating = 0, Code = 12 },
                new { Id = added.TrackId, Fields = TrackFields.Rating, Rating = 101, Code = 1 },
                new { Id = added.TrackId, Fields = (TrackFields)0, Rating = 0, Code = 1 },
                new { Id = added.TrackId, Fields = (TrackFields)0x20000, Rating = 0, Code = 1 },
            };
            foreach (var refusal in refusals)
            {
                try
                {
                    device.UpdateTrack(refusal.Id, fix, refusal.Fields, refusal.Rating);
                    Check(false, "update track: refused with " + refusal.Code);
                }
                catch (HalyardException failure)
                {
                    Equal(refusal.Code, failure.Result, "update track: refused");
                }
            }
            Equal("Right \U0001F3B5", device.Details()[0].Title,
                  "update track: a refusal changes nothing");
        }
        finally
        {
            device.DeleteTrack(added.TrackId);
        }
        Equal(0, device.Details().Count, "the device is blank again");
    }

    static void TagsOfATaggedSong()
    {
        string tagged = Path.Combine(Environment.GetEnvironmentVariable("HALYARD_TEST_DATA"),
                                     "vbr-joint-id3v2.mp3");
        MediaTags tags = MediaFile.ReadTags(tagged);
        Equal("Varied", tags.Title, "tags: the title");
        Equal("Halyard", tags.Artist, "tags: the artist");
        Equal((uint)MediaKind.Music, tags.MediaKind, "tags: music");
        Equal((uint)Marshal.SizeOf(typeof(MediaTags)), tags.StructSize, "tags: the record's size");
        Check(tags.DurationMs > 0, "tags: a duration");

        var device = new Device(@"E:\");
        TrackDetails added = device.Add(tagged);
        Equal("Varied", added.Title, "add track without tags: the file's title");
        Equal("Halyard", added.Artist, "add track without tags: the file's artist");
        device.DeleteTrack(added.TrackId);
        Equal(0, device.Details().Count, "the device is blank again");
    }

    static void DeviceInfoOfABlankDevice()
    {
        DeviceInfo info = new Device(@"E:\").Info();
        Equal((uint)Marshal.SizeOf(typeof(DeviceInfo)), info.StructSize, "info: the record's size");
        Equal(@"E:\", info.Root, "info: the root");
        Equal(0u, info.TrackCount, "info: no track");
        Equal(1u, info.Writable, "info: writable");
        Equal("1,3,2", string.Join(",", info.DataSetTypes.Take((int)info.DataSetCount)),
              "info: the data sets in file order");
        Equal((uint)Signature.Unknown, info.Signature, "info: no SysInfo, model unknown");

        string folder = Environment.GetEnvironmentVariable("HALYARD_DEVICE_FOLDER");
        string sysInfo = Path.Combine(folder, "iPod_Control", "Device", "SysInfo");
        Directory.CreateDirectory(Path.GetDirectoryName(sysInfo));
        File.WriteAllText(sysInfo, "ModelNumStr: xB147\npszSerialNumber: 8K7061ABCDE\n" +
                                       "FirewireGuid: 0x000A270012345678\n" +
                                       "visibleBuildID: 0x01128000 (1.1.2)\n");
        try
        {
            info = new Device(@"E:\").Info();
        }
        finally
        {
            Directory.Delete(Path.GetDirectoryName(sysInfo), true);
        }
        Equal("xB147", info.ModelNumber, "info: the model number the device states");
        Equal("8K7061ABCDE", info.SerialNumber, "info: the serial number");
        Equal("000A270012345678", info.FirewireGuid, "info: the FireWire GUID");
        Equal("1.1.2", info.FirmwareVersion, "info: the firmware version");
        Check(!string.IsNullOrEmpty(info.ModelName) && info.Family != 0, "info: a known model");
    }

    // The result a refused call threw with; 0 when it threw none.
    static int Refused(Action call)
    {
        try
        {
            call();
            return 0;
        }
        catch (HalyardException failure)
        {
            return failure.Result;
        }
    }

    static string Members(IList<int> ids)
    {
        return string.Join(",", ids);
    }

    static void PlaylistsMadeChangedAndDeleted()
    {
        var device = new Device(@"E:\");
        int first = device.Add(Song).TrackId;
        int second = device.Add(Song).TrackId;
        var master = device.Playlists();
        Equal(1, master.Count, "playlists: the master alone");
        Equal((uint)PlaylistKind.Master, master[0].Kind, "playlists: the master's kind");
        Equal(2u, master[0].TrackCount, "playlists: the master holds both tracks");
        ulong masterId = master[0].PlaylistId;
        Equal(first + "," + second, Members(device.PlaylistTracks(masterId)),
              "playlist tracks: the master's in order");

        ulong made = device.CreatePlaylist("Zo\u00eb \U0001F3B5", second, first, second);
        Check(made != 0, "create playlist: a new id");
        var listed = device.Playlists();
        Equal(2, listed.Count, "playlists: the new one listed");
        if (listed.Count == 2)
        {
            Equal(made, listed[1].PlaylistId, "playlists: the new one's id, 64 bits whole");
            Equal((uint)PlaylistKind.Normal, listed[1].Kind, "playlists: a normal playlist");
            Equal("Zo\u00eb \U0001F3B5", listed[1].Name, "playlists: the name, UTF-16 whole");
            Equal(3u, listed[1].TrackCount, "playlists: its items, repeats counted");
        }
        Equal(second + "," + first + "," + second, Members(device.PlaylistTracks(made)),
              "playlist tracks: in the order given");

        device.UpdatePlaylist(made, "Trip", null);
        Equal("Trip", device.Playlists()[1].Name, "update playlist: renamed");
        Equal(3, device.PlaylistTracks(made).Count, "update playlist: a rename keeps the members");
        device.UpdatePlaylist(made, null, new[] { first });
        Equal(first.ToString(), Members(device.PlaylistTracks(made)), "update playlist: refilled");
        Equal("Trip", device.Playlists()[1].Name, "update playlist: a refill keeps the name");

        // Refusals, each with its result and nothing changed.
        var cases = new[] {
            Tuple.Create("create with an empty name", 1,
                         (Action)(() => device.CreatePlaylist("", first))),
            Tuple.Create("create with a member that names no track", 12,
                         (Action)(() => device.CreatePlaylist("A", first, 999))),
            Tuple.Create("update of an id no playlist has", 12,
                         (Action)(() => device.UpdatePlaylist(0x1234, "A", null))),
            Tuple.Create("the master's members", 13,
                         (Action)(() => device.UpdatePlaylist(masterId, null, new[] { first }))),
            Tuple.Create("delete of the master", 13,
                         (Action)(() => device.DeletePlaylist(masterId))),
            Tuple.Create("tracks of an id no playlist has", -12,
                         (Action)(() => device.PlaylistTracks(0x1234))),
        };
        foreach (var c in cases)
        {
            Equal(c.Item2, Refused(c.Item3), c.Item1 + " is refused");
        }
        Equal(2, device.Playlists().Count, "the refusals changed no playlist");
        Equal(first.ToString(), Members(device.PlaylistTracks(made)),
              "the refusals changed no member");

        device.DeletePlaylist(made);
        Equal(1, device.Playlists().Count, "delete playlist: the master is left");
        Equal(2, device.Details().Count, "delete playlist: its tracks stay");
        device.DeleteTrack(first);
        device.DeleteTrack(second);
        Equal(0, device.Details().Count, "the device is blank again");
    }

    // The blank device stating a model with a colour screen (an iPod with video), then one with
    // a grey screen; the SysInfo and the cover art written are taken away at the end.
    static void CoverArtGivenRefusedAndRemoved()
    {
        string folder = Environment.GetEnvironmentVariable("HALYARD_DEVICE_FOLDER");
        string deviceFiles = Path.Combine(folder, "iPod_Control", "Device");
        string artwork = Path.Combine(folder, "iPod_Control", "Artwork");
        string picture = Path.Combine(Environment.GetEnvironmentVariable("HALYARD_TEST_DATA"),
                                      "pictures", "baseline-420.jpg");
        Directory.CreateDirectory(deviceFiles);
        File.WriteAllText(Path.Combine(deviceFiles, "SysInfo"), "ModelNumStr: xA446\n");
        var device = new Device(@"E:\");
        int track = device.Add(Song).TrackId;
        try
        {
            DeviceSpace space = device.SetArtwork(track, picture);
            Check(space.TotalMb > 0 && space.FreeMb <= space.TotalMb, "cover art: the space");
            byte[] given = File.ReadAllBytes(Path.Combine(artwork, "ArtworkDB"));
            var refusals = new[] {
                new { What = "no picture", Id = track, Path = Song, Code = 15 },
                new { What = "no such track", Id = track + 1, Path = picture, Code = 12 },
                new { What = "the removal of no such track", Id = track + 1, Path = (string)null,
                      Code = 12 },
            };
            foreach (var refusal in refusals)
            {
                try
                {
                    device.SetArtwork(refusal.Id, refusal.Path);
                    Check(false, "cover art: " + refusal.What + " throws");
                }
                catch (HalyardException failure)
                {
                    Equal(refusal.Code, failure.Result, "cover art: " + refusal.What);
                }
                Check(File.ReadAllBytes(Path.Combine(artwork, "ArtworkDB")).SequenceEqual(given),
                      "cover art: " + refusal.What + " changes nothing");
            }
            device.SetArtwork(track, null);
            Check(!File.ReadAllBytes(Path.Combine(artwork, "ArtworkDB")).SequenceEqual(given),
                  "cover art: removed");

            Directory.Delete(artwork, true);
            File.WriteAllText(Path.Combine(deviceFiles, "SysInfo"), "ModelNumStr: x9282\n");
            try
            {
                device.SetArtwork(track, picture);
                Check(false, "cover art on a grey screen throws");
            }
            catch (HalyardException failure)
            {
                Equal(17, failure.Result, "cover art on a grey screen");
            }
            Check(!Directory.Exists(artwork), "cover art on a grey screen: nothing written");
        }
        finally
        {
            device.DeleteTrack(track);
            Directory.Delete(deviceFiles, true);
            if (Directory.Exists(artwork)) Directory.Delete(artwork, true);
        }
        Equal(0, device.Details().Count, "the device is blank again");
    }

    // Last: the device's database is put aside for the while, and back at the end.
    static void InitSetsUpADeviceThatHasNoDatabase()
    {
        string folder = Environment.GetEnvironmentVariable("HALYARD_DEVICE_FOLDER");
        string database = Path.Combine(folder, "iPod_Control", "iTunes", "iTunesDB");
        string music = Path.Combine(folder, "iPod_Control", "Music");
        var before = new HashSet<string>(Directory.GetDirectories(music));
        // The device's database and the backup of its last rewrite, either of which is one.
        var kept = new[] { database, database + ".bak" }.Where(File.Exists).ToList();
        foreach (string name in kept) File.Move(name, name + ".aside");
        try
        {
            var device = new Device(@"E:\");
            DeviceSpace space = device.Init("K\u00fcche");
            Check(space.TotalMb > 0 && space.FreeMb <= space.TotalMb, "init: the space");
            DeviceInfo info = device.Info();
            Equal(8u, info.DataSetCount, "init: libgpod's eight data sets");
            Equal(0x30u, info.DatabaseVersion, "init: the database version");
            Equal(21u, info.MusicFolderCount,
                  "init: the twenty music folders of a model not known, and F23 kept");
            Equal(0u, info.TrackCount, "init: no track");
            byte[] made = File.ReadAllBytes(database);
            try
            {
                device.Init();
                Check(false, "init of a device with a database throws");
            }
            catch (HalyardException failure)
            {
                Equal(14, failure.Result, "init of a device with a database: its result");
            }
            Check(File.ReadAllBytes(database).SequenceEqual(made), "init: a refusal changes nothing");
        }
        finally
        {
            File.Delete(database);
            File.Delete(database + ".bak");
            foreach (string name in kept) File.Move(name + ".aside", name);
            foreach (string created in Directory.GetDirectories(music))
                if (!before.Contains(created)) Directory.Delete(created);
        }
    }

    static int Main()
    {
        var tests = new Action[] { RecordsHaveTheHeaderLayout, InspectReadsTheMediaFile,
                                   RoundTripOnABlankDevice,
                                   AddTrackAndDeleteTrackOnABlankDevice,
                                   UpdateTrackStoresWhatItNames,
                                   TagsOfATaggedSong, DeviceInfoOfABlankDevice,
                                   PlaylistsMadeChangedAndDeleted,
                                   CoverArtGivenRefusedAndRemoved,
                                   InitSetsUpADeviceThatHasNoDatabase };
        foreach (var test in tests)
        {
            try
            {
                test();
            }
            catch (Exception unexpected)
            {
                Check(false, test.Method.Name + " threw " + unexpected);
            }
        }
        Console.WriteLine(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        return failures == 0 ? 0 : 1;
    }
}
