// A small host in C#: inspects the media files it is given and lists the device's tracks.
//
//   Sample.exe [--drive E:\] [FILE...]
//
// Build it with the bindings (Windows: csc; Linux: Mono's mcs, with Qo_Halyard.dll.config
// copied beside it as Sample.exe.config and libQo_Halyard.so on the library path):
//   csc -out:Sample.exe Sample/Program.cs QoHalyard.cs QoHalyard.Native.cs ProgressWindow.cs
// On Linux the device is a folder that the library's emulated Windows has as a drive:
//   HALYARD_EMULATED_DRIVES="E=removable:/tmp/ipod" mono Sample.exe --drive 'E:\' song.mp3
using System;
using QoHalyard;
using QoHalyard.Native;

static class Program
{
    static int Main(string[] args)
    {
        string drive = null;
        int first = 0;
        if (args.Length >= 2 && args[0] == "--drive")
        {
            drive = args[1];
            first = 2;
        }
        try
        {
            for (int i = first; i < args.Length; ++i)
            {
                MediaInfo info = MediaFile.Inspect(args[i]);
                Console.WriteLine("{0}: {1}, {2} ms, {3} Hz", args[i],
                                  MediaFile.CodeText(info.AudioCodec).Trim(), info.DurationMs,
                                  info.SampleRate);
            }
            var device = new Device(drive);
            var tracks = device.Tracks();
            foreach (var track in tracks)
                Console.WriteLine("{0,6}  {1,-40} {2}", track.Id, track.FileName, track.DevicePath);
            DeviceSpace space = device.Space();
            Console.WriteLine("{0} track(s); {1} MiB free of {2} MiB", tracks.Count, space.FreeMb,
                              space.TotalMb);
            return 0;
        }
        catch (HalyardException failure)
        {
            Console.Error.WriteLine("Sample: " + failure.Message);
            return 1;
        }
    }
}
