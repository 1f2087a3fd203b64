#!/usr/bin/env python3
"""The window on a real X server (Xvfb) with real input (xdotool).

The program starts with the xcb platform; a real click on the main button ("Get started") opens
the licence sheet and Escape closes it, both seen on the screen's own pixels; the window, moved
and then resized, stays where it was put; with another
window over it, a second start brings the first window forward and exits 0; Ctrl+Q quits.
No "Binding loop" warning may appear meanwhile.

Usage: real_x_test.py <Hollisk program>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

GOLD = (232, 189, 110)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, condition, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


class Screen:
    """The Xvfb framebuffer, an XWD file that the server keeps current."""

    def __init__(self, file):
        self.file = file

    def grab(self):
        with open(self.file, "rb") as f:
            data = f.read()
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
        if bits_per_pixel != 32:
            fail("unexpected framebuffer format")
        offset = header_size + ncolors * 12
        self.width, self.height, self.stride = width, height, bytes_per_line
        self.pixels = data[offset:offset + bytes_per_line * height]
        self.little = byte_order == 0
        return self

    def at(self, x, y):
        i = y * self.stride + x * 4
        b0, b1, b2, b3 = self.pixels[i:i + 4]
        return (b2, b1, b0) if self.little else (b1, b2, b3)

    def gold_run(self):
        """The first long horizontal run of the accent colour: the main button's face."""
        for y in range(0, self.height, 2):
            run = 0
            for x in range(self.width):
                if all(abs(c - g) <= 14 for c, g in zip(self.at(x, y), GOLD)):
                    run += 1
                    if run >= 100:
                        return (x - run + 1, x, y)
                else:
                    run = 0
        return None


def xdotool(*args, env):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30)


def main():
    hollisk = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "xmessage"):
        if not shutil.which(tool):
            fail(tool + " is missing: scripts/install-deps installs it")
    scratch = tempfile.mkdtemp(prefix="vantry-x-")
    run_dir = os.path.join(scratch, "run")
    os.mkdir(run_dir, 0o700)
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1400x1000x24",
                             "-fbdir", scratch, "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=open(os.path.join(scratch, "xvfb.log"), "w"))
    os.close(write_fd)
    # The number and its line end come in two writes: read both, or the server dies writing the
    # second into a closed pipe.
    with os.fdopen(read_fd) as reader:
        display = reader.readline().strip()
    if not display:
        with open(os.path.join(scratch, "xvfb.log")) as server_log:
            fail("Xvfb did not start:\n" + server_log.read())
    children = [xvfb]
    try:
        env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb", HOME=scratch,
                   XDG_RUNTIME_DIR=run_dir, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                   XDG_DATA_HOME=os.path.join(scratch, "data"))
        env.pop("WAYLAND_DISPLAY", None)
        screen = Screen(os.path.join(scratch, "Xvfb_screen0"))
        root = os.path.join(scratch, "a data root")
        log = open(os.path.join(scratch, "first.log"), "w+")
        first = subprocess.Popen([hollisk, "--data-root", root], env=env, stdout=log, stderr=log)
        children.append(first)

        def window_id():
            if first.poll() is not None:
                log.seek(0)
                with open(os.path.join(scratch, "xvfb.log")) as server_log:
                    fail("the window ended at once with %d:\n%s\nXvfb (%s):\n%s" % (
                        first.returncode, log.read(), xvfb.poll(), server_log.read()))
            found = xdotool("search", "--onlyvisible", "--name", "^Vantry$", env=env).stdout.split()
            for wid in found:
                geometry = xdotool("getwindowgeometry", "--shell", wid, env=env).stdout
                values = dict(line.split("=") for line in geometry.split())
                if values.get("WIDTH") == "1140":
                    return wid, int(values["X"]), int(values["Y"])
            return None

        wid, wx, wy = wait_for("the window", window_id)
        run = wait_for("the main button on screen", lambda: screen.grab().gold_run())
        # A plain stretch of the sidebar: the sheet's modal overlay darkens it.
        sidebar = (wx + 90, wy + 450)
        bright = screen.grab().at(*sidebar)

        # A real click on the main button.
        xdotool("mousemove", str((run[0] + run[1]) // 2), str(run[2] + 6), "click", "1", env=env)
        wait_for("the licence sheet", lambda: sum(screen.grab().at(*sidebar)) < sum(bright) - 10)
        xdotool("key", "Escape", env=env)
        wait_for("the sheet to close", lambda: screen.grab().at(*sidebar) == bright)

        # Moved, then resized, the window stays where it was put (it is centred only at start).
        def geometry():
            values = dict(line.split("=") for line in
                          xdotool("getwindowgeometry", "--shell", wid, env=env).stdout.split())
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        xdotool("windowmove", wid, "30", "40", env=env)
        wait_for("the window moved to 30, 40", lambda: geometry()[:2] == (30, 40))
        xdotool("windowsize", wid, "1200", "900", env=env)
        wait_for("the window resized to 1200 x 900", lambda: geometry()[2:] == (1200, 900))
        time.sleep(1)  # room for a wrong move to come
        if geometry() != (30, 40, 1200, 900):
            fail("after a resize the window is at %s, not where it was put (30, 40, 1200, 900)"
                 % (geometry(),))
        wx, wy = 30, 40

        # Another window over the whole screen, then a second start.
        cover = subprocess.Popen(["xmessage", "-geometry", "1400x1000+0+0", "a window on top"],
                                 env=env, stderr=subprocess.DEVNULL)
        children.append(cover)
        wait_for("the covering window", lambda: screen.grab().gold_run() is None)
        second = subprocess.run([hollisk, "--data-root", root], env=env, capture_output=True,
                                text=True, timeout=60)
        if second.returncode != 0:
            fail("the second start ended with %d: %s" % (second.returncode, second.stderr))
        wait_for("the first window in front again", lambda: screen.grab().gold_run())
        if first.poll() is not None:
            fail("the first window ended")

        # The keyboard shortcut quits.
        xdotool("mousemove", str(wx + 600), str(wy + 400), env=env)
        xdotool("key", "--window", wid, "ctrl+q", env=env)
        try:
            status = first.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("Ctrl+Q did not quit")
        if status != 0:
            fail("the window ended with %d" % status)
        log.seek(0)
        output = log.read()
        if "Binding loop" in output:
            fail("binding loop warnings:\n" + output)
        print("PASS: click, Escape, moved and resized in place, second start brought the window forward and exited 0, Ctrl+Q")
    finally:
        for child in reversed(children):
            if child.poll() is None:
                # Asked to end, Xvfb removes its socket and lock; killed, it leaves them behind.
                child.terminate()
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
