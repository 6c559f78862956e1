// The window that receives the library's progress messages for Device.Progress: a message-only
// window of the calling thread. The library sends the messages synchronously on that thread
// while the export runs, so the window procedure sees them with no message loop. Where there
// are no windows (Mono on Linux) or nobody listens, the handle is null and nothing is sent.
using System;
using System.Runtime.InteropServices;
using QoHalyard.Native;

namespace QoHalyard
{
    internal sealed class ProgressWindow : IDisposable
    {
        public IntPtr Handle { get; private set; }

        private readonly Device device;
        private readonly WindowProcedure procedure;  // kept alive while the window exists

        public static ProgressWindow For(Device device)
        {
            bool windows = Environment.OSVersion.Platform == PlatformID.Win32NT;
            return new ProgressWindow(windows && device.HasProgressHandlers ? device : null);
        }

        private ProgressWindow(Device device)
        {
            this.device = device;
            if (device == null) return;
            procedure = Receive;
            Handle = CreateWindowExW(0, "STATIC", "", 0, 0, 0, 0, 0, MessageOnlyParent,
                                     IntPtr.Zero, IntPtr.Zero, IntPtr.Zero);
            if (Handle == IntPtr.Zero) return;
            // A system class with our procedure in place of its own.
            previous = SetWindowLongPtrW(Handle, WindowProcedureIndex,
                                         Marshal.GetFunctionPointerForDelegate(procedure));
        }

        public void Dispose()
        {
            if (Handle == IntPtr.Zero) return;
            SetWindowLongPtrW(Handle, WindowProcedureIndex, previous);
            DestroyWindow(Handle);
            Handle = IntPtr.Zero;
        }

        private IntPtr previous;

        private IntPtr Receive(IntPtr window, uint message, IntPtr wParam, IntPtr lParam)
        {
            if (message == ProgressMessages.Add || message == ProgressMessages.Copy)
            {
                bool done = wParam.ToInt64() == 100;
                bool cancel = device.RaiseProgress(done ? 100 : (int)lParam.ToInt64(), done);
                return cancel ? new IntPtr(ProgressMessages.CancelCopy) : IntPtr.Zero;
            }
            return CallWindowProcW(previous, window, message, wParam, lParam);
        }

        private delegate IntPtr WindowProcedure(IntPtr window, uint message, IntPtr wParam,
                                                IntPtr lParam);

        private static readonly IntPtr MessageOnlyParent = new IntPtr(-3);  // HWND_MESSAGE
        private const int WindowProcedureIndex = -4;                        // GWLP_WNDPROC

        [DllImport("user32.dll", CharSet = CharSet.Unicode, ExactSpelling = true)]
        private static extern IntPtr CreateWindowExW(uint exStyle, string className,
                                                     string windowName, uint style, int x, int y,
                                                     int width, int height, IntPtr parent,
                                                     IntPtr menu, IntPtr instance, IntPtr param);

        [DllImport("user32.dll", ExactSpelling = true)]
        private static extern bool DestroyWindow(IntPtr window);

        [DllImport("user32.dll", ExactSpelling = true)]
        private static extern IntPtr CallWindowProcW(IntPtr previous, IntPtr window, uint message,
                                                     IntPtr wParam, IntPtr lParam);

        // SetWindowLongPtrW exists only in the 64-bit user32; the 32-bit one has SetWindowLongW.
        private static IntPtr SetWindowLongPtrW(IntPtr window, int index, IntPtr value)
        {
            return IntPtr.Size == 8 ? SetWindowLongPtr64(window, index, value)
                                    : new IntPtr(SetWindowLong32(window, index, value.ToInt32()));
        }

        [DllImport("user32.dll", EntryPoint = "SetWindowLongPtrW", ExactSpelling = true)]
        private static extern IntPtr SetWindowLongPtr64(IntPtr window, int index, IntPtr value);

        [DllImport("user32.dll", EntryPoint = "SetWindowLongW", ExactSpelling = true)]
        private static extern int SetWindowLong32(IntPtr window, int index, int value);
    }
}
