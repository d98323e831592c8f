#!/usr/bin/python3
"""Monkey test: random X input hammers the game for a given time under an X server of its own
(Xvfb) with a window manager, and fails on what a player would meet. tools/monkey.sh builds the
sanitizer build and runs it; the test command runs it for two minutes with seed 1.

    monkey.py --program build/test/quellon/quellon --minutes 2 --seed 1

Input: keys the game binds (Return, arrows, the players' keys, Esc more rarely) and others, text,
mouse moves, clicks on the GUI's widgets and anywhere, the wheel, drags; the window manager's:
the game's window minimised and activated again a moment later (as from a task bar), another
program's window (xev) given the focus with keys typed there, and a close request (wmctrl -c),
sent at least once in a run of five minutes or more, during a game where one starts in its last
100 s. The window manager is openbox with the installed openbox's configuration less the bindings
that start programs outside the test (tools/openbox.py: the keys Print, Alt+Print and Super+E,
the root window's menu on the right button); its other bindings stay, but the monkey's keys
reach none of them, as it taps Alt and Super only alone; its wheel over the root window switches
desktops, and its clicks may meet the title bar's buttons. Its files stay in the run's directory.

It fails on:
- a sanitizer report, a crash or an abnormal exit status. A normal end (status 0, through the
  quit panel or a close request) is counted and the program started again.
- a hang. Pictures are the pixels of the game's drawing area. One that stands still for 2.5 s
  gets a mouse move; for 5 s, the game's window is activated through the window manager, as a
  user clicking it does, and F12 must write a screenshot or change the picture. Without an
  answer the program is examined: hung when its main thread used no CPU time, or drew less than
  a frame a second (the screen's damage reports) in 4 s; in its first minute, while it loads
  its images, it is examined again at the next probe. A window minimised or on another desktop
  keeps its last picture, and is activated again after 5 s.
- a program that runs but no longer answers. Found running, it gets Esc (which leaves a key
  capture or a menu of the window manager's) and random input goes on; a picture that still
  stands through a minute of such probes fails. Only the program's own drawing answers: a picture
  taken with its window shown, uncovered and in one place since 2 s before, no window raised,
  restored or clicked meanwhile, then another such picture that differs, or the screenshot F12
  writes. What the window manager or another window changes over the game's area is none.
- a program that goes on after a close request: it still draws frames 3 s after the request
  (its shut-down draws none), or has not ended 120 s after it.
- resident memory that keeps growing (below).
The stacks gdb takes of a failed program a second apart, the keyboard focus, the window's state
and the X server's stack go into the program's error log in the run's directory, kept when the
run fails.

Memory is judged for each run of the program on its own, from one start to the next, by the
lowest resident size of each minute after the first (check_memory_trend): a runaway of 150 MB
above the first minute fails at once. Until the run is 15 minutes old, a leak is a last minute
60 MB above the first that still rises by more than 0.5 MB a minute (the sanitizer build warms
up by 40 MB in its first 5 to 8 minutes). Later, a leak is memory that rises on: at each of the
last 12 minutes by more than 7 MB in five minutes, or at each of the last 8 by more than 20 (each
minute taken with the lower of it and the minute before, so that one minute's burst of the
sanitizer's allocator counts for nothing), while the lowest level of each quarter of a span of
14 minutes or more stands more than 6 MB above the quarter's before, 20 MB in all. Warming up in
steps, the sanitizer build's warm-up then a step, and a busy game that adds 40 MB in 7 minutes
and then holds are no leak (quellon/tests/monkey_test.py has the table); memory that rises as
long, such as 40 MB in 10 minutes at an even pace, can be taken for one. What it finds, on the
floors of a recorded run of the sanitizer build repeated for an hour: a leak of 4 MB a minute,
within 9 to 36 minutes, 3 MB a minute in some stretches of that run only, 2 MB a minute never;
on steady floors with +-2 MB of noise, 2 MB a minute within 19 to 30 minutes, 1.5 MB never; in a
run younger than 15 minutes, a leak of about 6 MB a minute or more. The program is started
again after every quit and close request, so that few runs grow that old: LeakSanitizer at each
exit of the sanitizer build and the heap after each of ten games in a row (BM_TenGames in
bench/scene_bench.cpp) guard against leaks besides.
"""
import argparse
import ctypes
import hashlib
import os
import random
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from PIL import Image, ImageGrab

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # the source tree gets no bytecode cache
sys.path.insert(0, os.path.join(REPO, "tools"))
import openbox  # noqa: E402  (the desktop's configuration, shared with the play tests)

# No new picture for this long despite probes calls for a look at the program.
HANG_SECONDS = 5.0
# The program's main thread is watched this long; stopped all along, the program is hung. X
# itself draws into a window now and then (its background when it is mapped), a program drawing
# fewer frames than one a second has stopped too.
EXAMINE_SECONDS = 4.0
FRAMES_AT_LEAST = 4
# A program found running whose picture stays the same through the probes of this long (its
# window activated, Esc, a mouse move, F12) no longer answers: a state stuck, its input ignored.
ANSWER_SECONDS = 60.0
# The start loads the images; the window may be black meanwhile, and a program found hung then
# is judged again at the next probe.
START_GRACE_SECONDS = 60.0
# The program takes up a close request at its next frame, and its main loop ends; a busy machine
# may take a while to pass the request on. Drawing frames this long after it, the program went
# on: the orderly shut-down that follows draws none, though it may take many seconds to end.
CLOSE_SECONDS = 3.0
# A window the window manager raised, restored or moved, or another window or a menu left,
# shows what the program draws next within this long (a busy machine's frame included).
WINDOW_SETTLE_SECONDS = 2.0
CLOSE_END_SECONDS = 120.0
# A run this long sends at least one close request, during a game if one starts in its last
# minutes (CLOSE_LAST_SECONDS), else shortly before its end.
CLOSE_RUN_MINUTES = 5.0
CLOSE_LAST_SECONDS = 100.0
CLOSE_LATEST_SECONDS = 30.0
# Memory, judged for each run of the program after its first minute (check_memory_trend).
MEMORY_WARMUP_SECONDS = 60.0
MEMORY_RUNAWAY_MB = 150.0
# A leak goes on, where the program's healthy rises stop within minutes (a warm-up, a step, a
# busy game reached). Memory still rises while the lower floor of two neighbouring minutes (one
# minute's burst raises neither) stands above the same five minutes before, at each of the last
# 12 minutes by more than 7 MB, or at each of the last 8 by more than 20 MB. While it does, a
# leak is a span of 14 minutes or more, ending now, whose quarters' lowest levels each stand
# more than a step above the quarter's before, by a rise in all.
MEMORY_RISING_BACK_MINUTES = 5
MEMORY_RISING = ((12, 7.0), (8, 20.0))
MEMORY_WINDOW_MINUTES = 14
MEMORY_RISE_MB = 20.0
MEMORY_STEP_MB = 6.0
# A shorter run (4 minutes or more after the first): how far its last minute's floor may stand
# above its first's, still rising. The sanitizer build warms up by 40 MB in its first 5 to 8
# minutes.
MEMORY_SHORT_RISE_MB = 60.0
MEMORY_SLOPE_MB_PER_MINUTE = 0.5

SANITIZER_TEXTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer",
                   "Ravek parachute deployed", "Recursive call")
TERMINATION = "Ravek parachute deployed: Termination request."

# Keys the game binds somewhere, with tap weights: menus need Return and arrows, games the
# players' keys; Escape is rarer, or the monkey would mostly sit in the quit panel.
BOUND_KEYS = {
    "Return": 10, "KP_Enter": 1, "space": 7, "Up": 6, "Down": 7, "Left": 5, "Right": 5,
    "Tab": 1.5, "Escape": 2, "p": 1.5, "Pause": 0.5, "x": 2, "c": 2, "w": 1, "a": 1, "s": 1,
    "d": 1, "q": 1, "End": 1, "Control_L": 1, "Control_R": 1, "Shift_L": 1, "Shift_R": 1,
    "BackSpace": 1.5, "F11": 0.4, "F12": 0.7, "Print": 0.3,
}
UNBOUND_KEYS = ("b e f g h i j k l m n o r t u v y z 0 1 2 3 4 5 6 7 8 9 F1 F2 F3 F4 F5 F6 F7 "
                "F8 F9 F10 Home Page_Up Page_Down Insert Delete KP_0 KP_5 KP_Add KP_Divide "
                "minus equal bracketleft semicolon apostrophe comma period slash backslash "
                "grave Alt_L Alt_R Super_L Menu Scroll_Lock Num_Lock Caps_Lock less "
                "adiaeresis ssharp EuroSign").split()
# No Alt or Super held: every key binding of the window manager's that is left needs one.
HOLD_KEYS = ["Up", "Down", "Left", "Right", "space", "x", "w", "a", "s", "d", "Control_L",
             "Control_R", "Shift_L", "Shift_R", "c", "q", "End", "Return"]
TEXTS = ["Ada", "Zed 2", "  ", "ÄÖÜ äöü ß", "a&b<c>\"d\"", "x" * 30, "José", "Ωμέγα", "€",
         "tab\there", "名前"]


XLIB = ctypes.CDLL("libX11.so.6")
XLIB.XOpenDisplay.restype = ctypes.c_void_p
XLIB.XOpenDisplay.argtypes = [ctypes.c_char_p]
XLIB.XCloseDisplay.argtypes = [ctypes.c_void_p]
XLIB.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                ctypes.POINTER(ctypes.c_int)]
XLIB.XDefaultRootWindow.restype = ctypes.c_ulong
XLIB.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
XLIB.XPending.argtypes = [ctypes.c_void_p]
XLIB.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
XLIB.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
XLIB.XFree.argtypes = [ctypes.c_void_p]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


XLIB.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(WindowAttributes)]
XLIB.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_ulong)]
IS_VIEWABLE = 2
# A window gone between two requests is no reason to end the monkey (Xlib's default).
X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda *_: 0)
XLIB.XSetErrorHandler(X_ERRORS)
XDAMAGE = ctypes.CDLL("libXdamage.so.1")
XDAMAGE.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
XDAMAGE.XDamageCreate.restype = ctypes.c_ulong
XDAMAGE.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
XDAMAGE.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
DAMAGE_REPORT_RAW_RECTANGLES = 0


class DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong)]
# The keyboard focus that sends keys nowhere, or to the window under the pointer.
FOCUS_NONE, FOCUS_POINTER_ROOT = 0, 1


class Failure(Exception):
    pass


def log(message):
    print("monkey: " + message, flush=True)


def x(*args, check=False):
    """Runs an X tool; returns its output, or None when it failed (its message is kept in
    x.error)."""
    try:
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
    except subprocess.TimeoutExpired:
        if check:
            raise Failure("%s did not answer in 10 s" % args[0])
        return None
    x.error = done.stderr.decode(errors="replace").strip()
    return done.stdout if done.returncode == 0 else None


def gdb(pid, *commands):
    """What gdb prints of a running process for the commands given (stacks)."""
    arguments = ["gdb", "-batch", "-nx", "-p", str(pid)]
    for command in commands:
        arguments += ["-ex", command]
    try:
        return subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120).stdout.decode(errors="replace")
    except (OSError, subprocess.TimeoutExpired) as error:
        return str(error)


def frames_of(stack):
    """The functions of a gdb backtrace, innermost first: where a thread is, without addresses."""
    return [m.group(1) for m in re.finditer(r"^#\d+\s+(?:0x[0-9a-f]+ in )?(\S+)", stack, re.M)]


def pixels_of(xwd, box=None):
    """What a capture by xwd shows, its pixels' colours only (as a digest), all or within the
    box given (left, top, right, bottom): the header around them carries bytes that xwd leaves
    unset (the pad byte of each colour-map entry), so that two captures of a screen that stands
    still differ as files."""
    fields = struct.unpack(">25I", xwd[:100])
    if fields[0] > len(xwd):
        fields = struct.unpack("<25I", xwd[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = (fields[7], fields[11], fields[12],
                                                           fields[19])
    start = header_size + 12 * ncolors
    if len(xwd) < start + bytes_per_line * height:
        raise Failure("xwd wrote %d bytes, too few for a picture of %dx%d" %
                      (len(xwd), width, height))
    data = xwd[start:start + bytes_per_line * height]
    left, top, right, bottom = box or (0, 0, width, height)
    left, right = max(0, min(left, width)), max(0, min(right, width))
    top, bottom = max(0, min(top, height)), max(0, min(bottom, height))
    if bits_per_pixel == 32 and fields[14:17] == (0xFF0000, 0xFF00, 0xFF):
        # The fourth byte of each pixel is no colour of a screen 24 bits deep.
        data = Image.frombuffer("RGB", (width, height), data, "raw",
                                "BGRX" if byte_order == 0 else "XRGB", bytes_per_line,
                                1).crop((left, top, right, bottom)).tobytes()
    else:
        first, end = left * bits_per_pixel // 8, (right * bits_per_pixel + 7) // 8
        data = b"".join(data[i + first:i + end]
                        for i in range(top * bytes_per_line, bottom * bytes_per_line,
                                       bytes_per_line))
    return hashlib.md5(data).digest()


def start_xvfb():
    """Starts an X server on a display number it picks itself (no race with other servers
    starting beside it) and makes it this process's display."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                               "1280x1024x24", "+extension", "GLX", "-noreset", "-nolisten",
                               "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("monkey: Xvfb did not start")
        number += chunk
    os.close(read)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return server


def start_openbox(workdir):
    """Starts the window manager on this process's display, its configuration, log and cache in
    the directory given (tools/openbox.py), and waits until it has announced itself on the root
    window: from then on it manages every window mapped."""
    try:
        command, env = openbox.command(workdir, os.environ)
    except ValueError as error:
        raise Failure(str(error))
    with open(os.path.join(workdir, "openbox.log"), "ab") as out:
        wm = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=out, env=env)
    end = time.monotonic() + 60
    while x("wmctrl", "-m") is None:
        if wm.poll() is not None or time.monotonic() > end:
            if wm.poll() is None:
                wm.kill()
            wm.wait()
            raise Failure("openbox did not start within 60 s (status %s; its log in %s)" %
                          (wm.returncode, workdir))
        time.sleep(0.1)
    return wm


def gui_targets(resources_xml):
    """The widgets one can click: kind, name and rectangle (x, y from the top, width, height)."""
    targets = []
    gui = ET.parse(resources_xml).getroot().find("gui")
    gui_height = float(gui.get("height", "600"))

    def walk(node, ox, oy):
        for child in node:
            if "x" not in child.attrib or "width" not in child.attrib:
                continue
            cx, cy = ox + float(child.get("x")), oy + float(child.get("y"))
            w, h = float(child.get("width")), float(child.get("height"))
            if child.tag in ("Button", "Checkbox", "Slider_int", "Textfield") and w > 1:
                targets.append((child.tag, child.get("name"), cx, gui_height - cy - h, w, h))
            walk(child, cx, cy)

    walk(gui, 0.0, 0.0)
    return targets


class Program:
    """One run of the game in its working directory, its log files and its memory samples."""

    def __init__(self, path, workdir, number):
        self.number = number
        self.out_path = os.path.join(workdir, "out.%d.log" % number)
        self.err_path = os.path.join(workdir, "err.%d.log" % number)
        env = dict(os.environ, ALSOFT_DRIVERS="null",
                   # A small quarantine, or memory grows until the default one is full.
                   ASAN_OPTIONS="quarantine_size_mb=16:thread_local_quarantine_size_kb=256",
                   # Mesa's shader cache stays in the run's directory, out of the user's home.
                   XDG_CACHE_HOME=os.path.join(workdir, "cache"))
        open(self.err_path, "wb").close()
        # Appending, the program's messages and the monkey's evidence written beside them do not
        # overwrite each other.
        with open(self.out_path, "wb") as out, open(self.err_path, "ab") as err:
            self.process = subprocess.Popen([path], cwd=workdir, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, env=env)
        self.started = time.monotonic()
        self.samples = []
        self.terminated = False

    def age(self):
        return time.monotonic() - self.started

    def rss_mb(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) / 1024.0
        except OSError:
            return None
        return None

    def main_thread(self):
        """The main thread's state letter and CPU time (clock ticks) so far; None once the
        process is gone."""
        try:
            with open("/proc/%d/task/%d/stat" % (self.process.pid, self.process.pid)) as f:
                stat = f.read().rsplit(")", 1)[1].split()
        except OSError:
            return None
        return stat[0], int(stat[11]) + int(stat[12])

    def sample_memory(self):
        rss = self.rss_mb()
        if rss is not None:
            self.samples.append((self.age(), rss))
            with open(self.out_path.replace("out.", "memory.").replace(".log", ".csv"), "a") as f:
                f.write("%.1f,%.1f\n" % self.samples[-1])

    def stderr_text(self):
        with open(self.err_path, errors="replace") as err:
            return err.read()

    def stdout_text(self):
        with open(self.out_path, errors="replace") as out:
            return out.read()

    def check_stderr(self):
        text = self.stderr_text()
        if self.terminated:
            text = text.replace(TERMINATION, "")
        for marker in SANITIZER_TEXTS:
            if marker in text:
                raise Failure("the program reported \"%s\":\n%s" % (marker, text[-6000:]))

    def memory_floors(self):
        """The lowest sample of each whole minute after the first: memory a leak holds on to
        raises them, passing peaks (a game's sprites, the quarantine filling up) do not."""
        floors = {}
        for t, m in self.samples:
            if t >= MEMORY_WARMUP_SECONDS:
                minute = int((t - MEMORY_WARMUP_SECONDS) // 60)
                floors[minute] = min(m, floors.get(minute, m))
        last = self.samples[-1][0] if self.samples else 0
        return [floors[k] for k in sorted(floors)
                if MEMORY_WARMUP_SECONDS + (k + 1) * 60 <= last]

    def check_memory_trend(self):
        """Fails on memory that keeps growing after the first minute: a runaway above the first
        minute's level, or lowest levels that rise on and on. Memory the program warms up into
        rises in steps, each followed by a level (Mesa's software renderer takes a 64 KB block for
        each change of texture, blending or scissor in every frame it has queued, and the
        allocator keeps the highest level the busiest screen so far reached; the sanitizer build
        warms up by 40 MB in its first 5 to 8 minutes); a busy game reached late raises it for
        minutes (40 MB in 7). The sanitizer's allocator holds freed memory and gives it back in
        bursts: a minute's floor 20 or 30 MB above its neighbours. A leak rises on: so a span of
        14 minutes or more is judged only while memory has risen through each of the last 12
        minutes, or fast through each of the last 8 (lower levels of neighbouring minutes, each
        against five minutes before), longer than those healthy rises take at that pace. A
        shorter run fails only a rise well beyond a warm-up's that still goes on."""
        early = [m for t, m in self.samples
                 if MEMORY_WARMUP_SECONDS / 2 <= t < MEMORY_WARMUP_SECONDS]
        if early and self.samples[-1][1] - statistics.median(early) > MEMORY_RUNAWAY_MB:
            raise Failure("resident memory ran away: %.0f MB after %.0f MB in the first minute"
                          % (self.samples[-1][1], statistics.median(early)))
        floors = self.memory_floors()
        n = len(floors)
        lower = lambda i: min(floors[i - 1], floors[i])
        still_rising = any(
            n > minutes + MEMORY_RISING_BACK_MINUTES and
            all(lower(i) - lower(i - MEMORY_RISING_BACK_MINUTES) > megabytes
                for i in range(n - minutes, n))
            for minutes, megabytes in MEMORY_RISING)
        # A leak may start at any time: every span that ends now is judged.
        for length in range(MEMORY_WINDOW_MINUTES, n + 1 if still_rising else 0):
            span = floors[-length:]
            q = length // 4
            ends = (0, q, q + (length - 2 * q) // 2, length - q, length)
            lows = [min(span[a:b]) for a, b in zip(ends, ends[1:])]
            if (lows[-1] - lows[0] > MEMORY_RISE_MB and
                    min(b - a for a, b in zip(lows, lows[1:])) > MEMORY_STEP_MB):
                raise Failure("resident memory keeps growing: the lowest level of each quarter "
                              "of the last %d minutes rose from %.0f to %s MB" %
                              (length, lows[0], ", ".join("%.0f" % m for m in lows[1:])))
        if n < 4 or n >= MEMORY_WINDOW_MINUTES:
            return
        recent = floors[n // 2:]
        k = len(recent)
        mean_x, mean_y = (k - 1) / 2.0, sum(recent) / k
        slope = (sum((i - mean_x) * (f - mean_y) for i, f in enumerate(recent)) /
                 sum((i - mean_x) ** 2 for i in range(k)))
        if floors[-1] - floors[0] > MEMORY_SHORT_RISE_MB and slope > MEMORY_SLOPE_MB_PER_MINUTE:
            raise Failure("resident memory keeps growing: its lowest level per minute rose from "
                          "%.0f to %.0f MB and still rises by %.1f MB a minute" %
                          (floors[0], floors[-1], slope))

    def write_evidence(self, title, text):
        with open(self.err_path, "a") as err:
            err.write("\nmonkey: %s:\n%s\n" % (title, text))

    def write_backtrace(self):
        """Writes every thread's stack into the program's error log (the evidence of a failed
        judgement); returns the log's last lines."""
        self.write_evidence("the threads' stacks when the program was judged",
                            gdb(self.process.pid, "thread apply all bt"))
        return "\n".join(self.stdout_text().splitlines()[-3:])

    def stop(self):
        """Ends the program as a player's system would (SIGTERM: orderly shut-down, then the
        leak check at exit); returns its exit status."""
        if self.process.poll() is None:
            self.terminated = True
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                self.write_backtrace()
                self.process.kill()
                self.process.wait()
                raise Failure("the program did not end within 120 s of SIGTERM")
        return self.process.returncode


class Screen:
    """The X screen: pictures of it, the game's window and its place on the screen."""

    def __init__(self):
        self.root = None
        self.window = None
        # The window of the game's drawing area: the top-level one, or the full-screen one.
        self.area = None
        self.origin = (0, 0)
        self.size = (800, 600)
        self.display = None

    def connect(self):
        if not self.display:
            self.display = XLIB.XOpenDisplay(os.environ["DISPLAY"].encode())
        return self.display

    def focus(self):
        """The window with the keyboard focus (FOCUS_NONE, FOCUS_POINTER_ROOT or an id)."""
        self.connect()
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        XLIB.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def frames(self, seconds):
        """How often anything was drawn on the screen in the seconds given: each buffer swap
        puts the new picture into the window, also one the same as the last (X's damage
        reports on the root window, which cover its children). One swap makes one report or
        several within a millisecond or two, and the program's frames are further apart."""
        display = self.connect()
        base, error = ctypes.c_int(), ctypes.c_int()
        if not XDAMAGE.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error)):
            raise Failure("the X server has no DAMAGE extension")
        damage = XDAMAGE.XDamageCreate(display, XLIB.XDefaultRootWindow(display),
                                       DAMAGE_REPORT_RAW_RECTANGLES)
        event = ctypes.create_string_buffer(192)
        notify = DamageNotify.from_buffer(event)
        times = set()
        first = None  # the first report tells what was there before
        end = time.monotonic() + seconds
        while True:
            while XLIB.XPending(display):
                XLIB.XNextEvent(display, event)
                if notify.type == base.value:
                    first = notify.timestamp if first is None else first
                    times.add(notify.timestamp)
            if time.monotonic() >= end:
                break
            time.sleep(0.02)
        XDAMAGE.XDamageDestroy(display, damage)
        times.discard(first)
        times = sorted(times)
        return sum(1 for i, t in enumerate(times) if i == 0 or t - times[i - 1] > 3)

    def tree(self, window):
        """A window's parent and its children, bottom-most first (X's stacking order)."""
        root, parent, children, count = (ctypes.c_ulong(), ctypes.c_ulong(),
                                         ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint())
        if not XLIB.XQueryTree(self.connect(), window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return None, []
        listed = [children[i] for i in range(count.value)]
        if children:
            XLIB.XFree(children)
        return parent.value, listed

    def area_place(self):
        """Where the window of the game's drawing area stands on the screen now, and its size;
        None when it is not viewable. SDL 1.2 moves its drawing window between the full-screen
        window and the top-level one by itself when the window manager maps the latter again."""
        if not self.area:
            return None
        display = self.connect()
        attributes = WindowAttributes()
        left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not XLIB.XGetWindowAttributes(display, int(self.area, 16), ctypes.byref(attributes)) \
                or attributes.map_state != IS_VIEWABLE or not XLIB.XTranslateCoordinates(
                    display, int(self.area, 16), XLIB.XDefaultRootWindow(display), 0, 0,
                    ctypes.byref(left), ctypes.byref(top), ctypes.byref(child)):
            return None
        return (left.value, top.value), (attributes.width, attributes.height)

    def obscured(self):
        """Whether a window stacked above the game's covers part of its drawing area: another
        program's window, a menu of the window manager's."""
        if not self.area:
            return False
        root = XLIB.XDefaultRootWindow(self.connect())
        own = int(self.area, 16)
        while True:
            parent, _ = self.tree(own)
            if parent is None:
                return True
            if parent == root:
                break
            own = parent
        _, stacked = self.tree(root)
        left, top = self.origin
        right, bottom = left + self.size[0], top + self.size[1]
        attributes = WindowAttributes()
        for window in stacked[stacked.index(own) + 1:] if own in stacked else []:
            if not XLIB.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) or \
                    attributes.map_state != IS_VIEWABLE:
                continue
            edge = 2 * attributes.border_width
            if (attributes.x < right and attributes.x + attributes.width + edge > left and
                    attributes.y < bottom and attributes.y + attributes.height + edge > top):
                return True
        return False

    def window_state(self):
        """The keyboard focus and the game's window as X and the window manager see it (its
        desktop, minimised or not): the evidence of a still picture."""
        focus = self.focus()
        names = {FOCUS_NONE: "None", FOCUS_POINTER_ROOT: "PointerRoot"}
        if self.root:
            names[int(self.root, 16)] = "the root window"
        lines = ["keyboard focus: %s" % names.get(focus, hex(focus))]
        lines += (x("xprop", "-root", "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP") or
                  b"").decode(errors="replace").splitlines()
        tree = x("xwininfo", "-root", "-tree")
        lines.append((tree or b"").decode(errors="replace").strip())
        if self.window:
            info = x("xwininfo", "-id", self.window) or b""
            lines += ["the window %s: %s" % (self.window, line.strip())
                      for line in info.decode(errors="replace").splitlines()
                      if re.match(r"\s*(Map State|Width|Height|Absolute)", line)]
            wm = x("xprop", "-id", self.window, "_NET_WM_DESKTOP", "_NET_WM_STATE") or b""
            lines += ["the window %s: %s" % (self.window, line)
                      for line in wm.decode(errors="replace").splitlines()]
        return "\n".join(lines)

    def close(self):
        if self.display:
            XLIB.XCloseDisplay(self.display)
            self.display = None

    def picture(self):
        """The game's drawing area as the screen shows it: what the window manager draws
        around it (a frame whose colours follow the focus, menus, another window) is no answer
        of the game's."""
        for _ in range(5):
            data = x("xwd", "-root", "-silent", check=True)
            if data:
                break
            time.sleep(0.2)
        else:
            raise Failure("xwd could not read the screen: %s" % x.error)
        return pixels_of(data, (self.origin[0], self.origin[1], self.origin[0] + self.size[0],
                                self.origin[1] + self.size[1]))

    def shown(self):
        """Whether the game's window is mapped: not minimised, not on another desktop."""
        info = x("xwininfo", "-id", self.window) if self.window else None
        return bool(info and b"IsViewable" in info)

    def find_window(self):
        """The game's top-level window and the origin of its drawing area: the full-screen
        window's child when that one is shown, else the top-level window itself. The window
        manager's frame around the game's window holds windows of the same size too."""
        tree = x("xwininfo", "-root", "-tree")
        if not tree:
            return False
        tree = tree.decode(errors="replace")
        match = re.search(r"Root window id: (0x[0-9a-f]+)", tree)
        self.root = match.group(1) if match else None
        # xwininfo's lines: id, name, size and place in the parent, place on the screen.
        place = r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)"
        top = re.search(r"^\s+(0x[0-9a-f]+) \"Quellon\".*?" + place, tree, re.M)
        if not top:
            return False
        self.window = self.area = top.group(1)
        self.size = (int(top.group(2)), int(top.group(3)))
        self.origin = (int(top.group(4)), int(top.group(5)))
        # Each window's parent, by the tree's indentation (None: the root window).
        parents, stack = {}, []
        for line in re.finditer(r"^( +)(0x[0-9a-f]+) ", tree, re.M):
            while stack and stack[-1][0] >= len(line.group(1)):
                stack.pop()
            parents[line.group(2)] = stack[-1][1] if stack else None
            stack.append((len(line.group(1)), line.group(2)))
        frame = parents.get(self.window)
        for child in re.finditer(r"^\s+(0x[0-9a-f]+) \(has no name\): \(\)\s+" + place, tree,
                                 re.M):
            parent = parents.get(child.group(1))
            if (int(child.group(2)), int(child.group(3))) != self.size or not (
                    parent == self.window or
                    (parent and parents.get(parent) is None and parent != frame)):
                continue
            info = x("xwininfo", "-id", child.group(1))
            if info and b"IsViewable" in info:
                self.area = child.group(1)
                self.origin = (int(child.group(4)), int(child.group(5)))
        return True


class Monkey:
    def __init__(self, args):
        self.args = args
        self.xvfb = None
        self.rng = random.Random(args.seed)
        self.screen = Screen()
        self.targets = gui_targets(os.path.join(REPO, "resources", "resources.xml"))
        self.workdir = args.workdir or tempfile.mkdtemp(prefix="quellon-monkey-")
        os.makedirs(self.workdir, exist_ok=True)
        link = os.path.join(self.workdir, "resources")
        if not os.path.exists(link):
            os.symlink(os.path.join(REPO, "resources"), link)
        scores = os.path.join(self.workdir, "highscores.xml")
        if not os.path.exists(scores):
            # Empty tables: a game with any points asks for a name, so name entry is played.
            rows = "".join('  <entry name="-" score="0"/>\n' for _ in range(10))
            with open(scores, "w") as f:
                f.write('<?xml version="1.0" encoding="ISO-8859-1" ?>\n<highscores>\n' +
                        "".join(" <%s>\n%s </%s>\n" % (t, rows, t)
                                for t in ("singleA", "singleB", "multi")) + "</highscores>\n")
        self.wm = None
        # Another program's window, which the window manager gives the focus now and then.
        self.other = None
        self.events = 0
        self.restarts = 0
        self.activations = 0
        self.brought_back = 0
        self.closes = []
        # When the last close request went to the running program (None: none did), and when
        # the game's window is to be activated again after another window took the focus.
        self.closed_at = None
        self.reactivate_at = None
        # When the monkey last had the window manager act on a window.
        self.window_acted = 0.0
        # The run's own close request, and the games its program had logged when the run's last
        # minutes began.
        self.close_sent = False
        self.games_seen = None
        self.examinations = []
        self.runs = []
        self.held = set()
        self.counts = {}
        self.actions = self.weighted([
            (self.tap_bound, 60), (self.tap_unbound, 6), (self.hold, 18), (self.type_text, 1.5),
            (self.mouse_move, 6), (self.click_widget, 7), (self.click_anywhere, 2),
            (self.wheel, 2.5), (self.drag, 1.5), (self.minimise, 0.3), (self.other_window, 0.4),
            (self.close_request, 0.05), (self.switch_mode, 1.5),
        ])
        # Clicking "Yes" in the quit panel ends the program: rarely.
        self.target_weights = [0.1 if t[1] == "btnQuitYes" else 1.0 for t in self.targets]

    @staticmethod
    def weighted(pairs):
        return [p[0] for p in pairs], [p[1] for p in pairs]

    def send(self, *commands, count=1):
        self.events += count
        x("xdotool", *commands)
        # A click may raise another window over the game's or open a menu of the window
        # manager's there, and raising or restoring a window shows black until it is drawn.
        if any(c in ("click", "mousedown", "mouseup", "windowactivate", "windowminimize")
               for c in commands):
            self.window_acted = time.monotonic()

    # Actions

    def tap_bound(self):
        keys, weights = zip(*BOUND_KEYS.items())
        self.send("key", "--clearmodifiers", self.rng.choices(keys, weights)[0])

    def tap_unbound(self):
        self.send("key", self.rng.choice(UNBOUND_KEYS))

    def hold(self):
        """Holds one to three keys as a player steers and fires, then lets them go."""
        keys = self.rng.sample(HOLD_KEYS, self.rng.choice((1, 1, 2, 3)))
        for key in keys:
            self.send("keydown", key)
            self.held.add(key)
        self.wait(self.rng.uniform(0.05, 1.2))
        for key in keys:
            self.send("keyup", key)
            self.held.discard(key)

    def type_text(self):
        self.send("type", "--delay", "30", self.rng.choice(TEXTS))

    def switch_mode(self):
        """A player's habit: pause, abort the game (Up from "Continue" wraps to "Abort Game"),
        back to the menu from the game over, and start a mode; elsewhere it is just keys."""
        for key, pause in (("p", 0.3), ("Up", 0.2), ("Return", 3.5), ("Escape", 1.5)):
            self.send("key", key)
            self.wait(pause)
        for _ in range(self.rng.randint(0, 2)):
            self.send("key", "Down")
            self.wait(0.2)
        self.send("key", "Return")

    def target(self):
        return self.rng.choices(self.targets, self.target_weights)[0]

    def point(self, rect=None):
        ox, oy = self.screen.origin
        if rect:
            _, _, rx, ry, rw, rh = rect
            return (int(ox + rx + self.rng.uniform(0.1, 0.9) * rw),
                    int(oy + ry + self.rng.uniform(0.1, 0.9) * rh))
        return self.rng.randrange(0, 1280), self.rng.randrange(0, 1024)

    def mouse_move(self):
        px, py = self.point(self.target() if self.rng.random() < 0.7 else None)
        self.send("mousemove", str(px), str(py))

    def click_widget(self):
        px, py = self.point(self.target())
        button = self.rng.choices(["1", "2", "3"], [8, 1, 1])[0]
        self.send("mousemove", str(px), str(py), "click", button, count=2)

    def click_anywhere(self):
        px, py = self.point()
        self.send("mousemove", str(px), str(py), "click", self.rng.choice("123"), count=2)

    def wheel(self):
        steps = self.rng.randint(1, 6)
        self.send("click", "--repeat", str(steps), "--delay", "20", self.rng.choice("45"),
                  count=steps)

    def drag(self):
        """Drags across a slider or any widget: press, move, release."""
        rect = self.rng.choice([t for t in self.targets if t[0] == "Slider_int"] +
                               [self.target()])
        x0, y0 = self.point(rect)
        x1 = x0 + self.rng.randint(-250, 250)
        self.send("mousemove", str(x0), str(y0), "mousedown", "1", "mousemove",
                  str(x1), str(y0), "mouseup", "1", count=4)

    def minimise(self):
        """The window manager minimises the game's window; a moment later it is activated, as
        from a task bar."""
        if not self.screen.find_window():
            return
        self.window_acted = time.monotonic()
        self.send("windowminimize", "--sync", self.screen.window)
        self.wait(self.rng.uniform(0.1, 2.0))
        self.activate()

    def other_window(self):
        """The window manager gives another program's window the focus, and random keys are
        typed there; random input goes on until the game's window is activated again a moment
        later (play)."""
        window = self.other_window_id()
        if not window:
            return
        self.window_acted = time.monotonic()
        self.send("windowactivate", "--sync", window)
        for _ in range(self.rng.randint(1, 4)):
            (self.tap_bound if self.rng.random() < 0.7 else self.tap_unbound)()
        self.reactivate_at = time.monotonic() + self.rng.uniform(0.5, 5.0)

    def other_window_id(self):
        """The window of xev, which the monkey starts, and again after it was closed."""
        if self.other is None or self.other.poll() is not None:
            self.other = subprocess.Popen(["xev", "-name", "monkey-other"],
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            found = x("xdotool", "search", "--name", "^monkey-other$")
            if found:
                return found.split()[0].decode()
            time.sleep(0.2)
        return None

    def close_request(self, in_game=False):
        """The window manager's request to close the game's window, as its title bar's close
        button sends it (pressing the button raises the window and gives it the focus): the
        program must end as after a normal quit (watch judges it)."""
        if not self.screen.find_window():
            return False
        self.activate()
        self.closed_at = time.monotonic()
        self.closes.append(in_game)
        self.events += 1
        x("wmctrl", "-i", "-c", self.screen.window)
        log("close request to the program (run %d%s)" %
            (self.program.number, ", during a game" if in_game else ""))
        return True

    def activate(self):
        """Asks the window manager to activate the game's window, as a user clicking it does:
        back from another desktop, minimised or rolled up, raised and with the focus."""
        if self.screen.window:
            self.send("windowactivate", "--sync", self.screen.window)
            self.window_acted = time.monotonic()

    # Watching

    def wait(self, seconds):
        end = time.monotonic() + seconds
        while True:
            self.watch()
            left = end - time.monotonic()
            if left <= 0:
                return
            time.sleep(min(0.25, left))

    def watch(self):
        """Checks the program between actions: still running, no report, new pictures."""
        if self.xvfb.poll() is not None:
            raise Failure("the X server ended with status %d" % self.xvfb.returncode)
        if self.wm and self.wm.poll() is not None:
            raise Failure("the window manager ended with status %d (its log in %s)" %
                          (self.wm.returncode, self.workdir))
        program = self.program
        status = program.process.poll()
        if status is not None:
            program.check_stderr()
            if status != 0:
                raise Failure("the program ended with status %d:\n%s" %
                              (status, program.stderr_text()[-4000:]))
            return
        if self.closed_at is not None:
            self.judge_close(program)
            return
        now = time.monotonic()
        if now - self.last_memory >= 2.0:
            self.last_memory = now
            program.sample_memory()
            if len(program.samples) % 15 == 0:
                program.check_memory_trend()
        if now - self.last_picture < 0.5:
            return
        self.last_picture = now
        if not self.screen.shown():
            # Minimised or on another desktop: the picture is judged as it was last seen, and a
            # user brings the window back after a while.
            self.clear_since = None
            if self.hidden_since is None:
                self.hidden_since = now
            elif now - self.hidden_since > HANG_SECONDS:
                self.hidden_since = None
                self.brought_back += 1
                self.activate()
            return
        self.hidden_since = None
        # The window may have been moved, or made larger, by its title bar.
        self.screen.find_window()
        picture, own = self.look()
        if picture != self.picture:
            # Only the program's own drawing answers: one picture of its own after another.
            answered = own and self.picture_own
            self.picture, self.picture_own = picture, own
            if answered:
                self.last_change = self.picture_since = now
                self.probed = False
                self.unanswered = None
            return
        self.picture_own = self.picture_own or own
        still = now - self.last_change
        if still > HANG_SECONDS / 2 and not self.probed:
            # A paused game shows a still picture; the GUI's cursor follows the mouse.
            self.probed = True
            self.send("mousemove", str(self.screen.origin[0] + self.rng.randrange(50, 750)),
                      str(self.screen.origin[1] + self.rng.randrange(50, 550)))
        if still > HANG_SECONDS:
            self.probe_screenshot(program)

    def look(self):
        """The game's drawing area now: its picture, and whether that is the program's own
        drawing: the window shown, in the same place and uncovered at each look since
        WINDOW_SETTLE_SECONDS before this one, and no window acted on meanwhile. What the window
        manager or another window changes over the area (a window raised over it, a menu, the
        black of a window raised or restored) stays until the program draws its next frame."""
        taken = time.monotonic()
        place = (self.screen.origin, self.screen.size)
        picture = self.screen.picture()
        if not self.screen.shown() or self.screen.area_place() != place or \
                self.screen.obscured() or place != self.clear_place:
            self.clear_since, self.clear_place = None, place
        elif self.clear_since is None:
            self.clear_since = time.monotonic()
        own = self.clear_since is not None and \
            taken - max(self.clear_since, self.window_acted) >= WINDOW_SETTLE_SECONDS
        return picture, own

    def probe_screenshot(self, program):
        """The last probe: the game's window activated, the screenshot key must write the file
        or change the picture. Without an answer the program is examined; found running, it gets
        Esc, and random input goes on until the picture changes or a minute of probes has had no
        answer."""
        path = os.path.join(self.workdir, "screenshot.png")
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        # Keys reach the game only in its window, which may be on another desktop, minimised,
        # rolled up, or behind another window that has the focus.
        self.activations += 1
        self.activate()
        # What the window shows once raised and drawn again is what the key must change; a
        # picture the program did not draw is no reference.
        end = time.monotonic() + 3 * WINDOW_SETTLE_SECONDS
        self.picture_own = False
        while not self.picture_own and time.monotonic() < end:
            time.sleep(0.5)
            self.screen.find_window()
            self.picture, self.picture_own = self.look()
        self.send("key", "F12")
        end = time.monotonic() + HANG_SECONDS
        while time.monotonic() < end:
            time.sleep(0.25)
            if program.process.poll() is not None:
                return
            after = os.stat(path).st_mtime_ns if os.path.exists(path) else None
            picture, own = self.look()
            if after != before or (picture != self.picture and own and self.picture_own):
                self.last_change = time.monotonic()
                self.unanswered = None
                return
        now = time.monotonic()
        still = now - self.picture_since
        if self.unanswered is None or now - self.unanswered >= ANSWER_SECONDS:
            starting = program.age() < START_GRACE_SECONDS
            hung = self.examine(program, still)
            if hung and not starting:
                last_lines = program.write_backtrace()
                raise Failure("hang: the picture stood still for %.0f s, the screenshot key had "
                              "no answer, and %s (stacks, keyboard focus and window in %s; the "
                              "log's last lines:\n%s)" % (still, hung, program.err_path,
                                                          last_lines))
            if self.unanswered is not None:
                last_lines = program.write_backtrace()
                raise Failure("the program no longer answers: it runs and draws, but its picture "
                              "stood still for %.0f s, %.0f s of them through probes after it was "
                              "found running (its window activated, Esc, a mouse move, F12; "
                              "stacks, keyboard focus and window in %s; the log's last lines:\n%s)"
                              % (still, now - self.unanswered, program.err_path, last_lines))
            # The minute of probes runs from this one's. A program still loading its images
            # may draw nothing for a while: it is examined again at the next probe.
            if not hung:
                self.unanswered = now
        # A still picture of a running program: a menu of the window manager's takes the keys,
        # or a capture of a joystick button takes every key (Esc leaves both); random input
        # goes on.
        self.send("key", "Escape")
        self.last_change = time.monotonic()
        self.probed = False

    def examine(self, program, still):
        """Judges a program whose picture stood still by its main thread: hung when it used no
        CPU time (stopped, or blocked for good) or drew less than a frame a second (a loop that
        spins, or a program that no longer draws) while watched. Writes what it saw, the main thread's
        stacks taken seconds apart, the keyboard focus, the window and the X server's stack
        into the program's error log; returns what says the program is hung, or None."""
        before = program.main_thread()
        frames = self.screen.frames(EXAMINE_SECONDS)
        after = program.main_thread()
        if before is None or after is None:
            return None
        cpu = after[1] - before[1]
        # gdb stops the program while it reads it: the stacks come after the counts.
        stacks = []
        for i in range(3):
            if i:
                time.sleep(1.0)
            stacks.append(gdb(program.process.pid, "thread 1", "bt"))
        in_one_place = len(set(tuple(frames_of(s)) for s in stacks)) == 1 and frames_of(stacks[0])
        if cpu == 0:
            hung = "its main thread used no CPU time in %.0f s (state %s)" % (EXAMINE_SECONDS,
                                                                           after[0])
        elif frames < FRAMES_AT_LEAST:
            hung = ("its main thread ran %d ms but drew %s in %.0f s" %
                    (cpu * 1000 // os.sysconf("SC_CLK_TCK"),
                     "%d frames" % frames if frames else "no frame", EXAMINE_SECONDS) +
                    (", its stacks staying in one place" if in_one_place else ""))
        else:
            hung = None
        window = self.screen.window_state()
        picture = os.path.join(self.workdir, "still.%d.%d.png" % (program.number,
                                                                  len(self.examinations) + 1))
        ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).save(picture)
        seen = ("the picture stood still for %.0f s; in %.0f s the main thread (state %s) used "
                "%d clock ticks and %d frames were drawn (%s; the screen in %s): %s" %
                (still, EXAMINE_SECONDS, after[0], cpu, frames, window.splitlines()[0],
                 os.path.basename(picture), "hung" if hung else "running"))
        self.examinations.append(("hung: " if hung else "running: ") + seen)
        log(seen)
        program.write_evidence(
            seen, "%s\n\nthe main thread's stacks a second apart:\n%s\n\nthe X server's "
            "stack:\n%s" % (window, "\n".join(stacks), gdb(self.xvfb.pid, "bt")))
        return hung

    def judge_close(self, program):
        """Judges a program that got a close request and still runs: its main loop takes the
        request up at its next frame, and the shut-down that follows draws no frame, however
        long it takes; a program still drawing seconds after the request went on."""
        since = time.monotonic() - self.closed_at
        if since < CLOSE_SECONDS:
            return
        if since > CLOSE_END_SECONDS:
            last_lines = program.write_backtrace()
            raise Failure("the program did not end within %.0f s of a close request (stacks in "
                          "%s; the log's last lines:\n%s)" %
                          (CLOSE_END_SECONDS, program.err_path, last_lines))
        frames = self.screen.frames(EXAMINE_SECONDS)
        if frames >= FRAMES_AT_LEAST and program.process.poll() is None:
            program.write_evidence("the screen after the close request",
                                   self.screen.window_state())
            last_lines = program.write_backtrace()
            raise Failure("the program went on after a close request: %.0f s after it, it drew "
                          "%d frames in %.0f s (stacks and window in %s; the log's last "
                          "lines:\n%s)" % (since, frames, EXAMINE_SECONDS, program.err_path,
                                           last_lines))

    # The run

    def start(self):
        self.program = Program(self.args.program, self.workdir, len(self.runs) + 1)
        self.runs.append(self.program)
        self.picture, self.picture_own = None, False
        # Since when the game's window has been seen shown, uncovered and in one place, or None.
        self.clear_since, self.clear_place = None, None
        self.last_change = self.picture_since = self.last_picture = self.last_memory = \
            time.monotonic()
        self.probed = False
        # Since when a program found running has answered no probe, or None.
        self.unanswered = None
        # Since when the game's window has been minimised or on another desktop, or None.
        self.hidden_since = None
        # Input during the first seconds would mostly end the start (Escape quits while the
        # images load); the monkey waits for the window.
        end = time.monotonic() + 60
        while not self.screen.find_window():
            if self.program.process.poll() is not None or time.monotonic() > end:
                self.watch()
                raise Failure("the program showed no window within 60 s")
            time.sleep(0.5)
        self.wait(3.0)

    def release_all(self):
        for key in list(self.held):
            x("xdotool", "keyup", key)
        self.held.clear()
        x("xdotool", "mouseup", "1")

    def stop_clients(self):
        """Ends the X clients the monkey started beside the program."""
        for client in (self.other, self.wm):
            if client and client.poll() is None:
                client.terminate()
                client.wait()

    def run(self):
        end = time.monotonic() + self.args.minutes * 60
        self.start()
        self.play(end)
        self.release_all()
        self.watch()
        status = self.program.stop()
        self.program.check_stderr()
        if status != 0:
            raise Failure("the program ended with status %d after SIGTERM" % status)

    def play(self, end):
        """Random input until the end (a time of time.monotonic), watching the program and
        starting it again after a normal end; after a close request, until the program ends."""
        last_window_check = time.monotonic()
        while time.monotonic() < end or self.closed_at is not None:
            if self.program.process.poll() is not None:
                self.watch()
                self.restarts += 1
                closed, self.closed_at = self.closed_at is not None, None
                log("the program ended normally%s (run %d)%s" %
                    (" after a close request" if closed else "", len(self.runs),
                     "; starting it again" if time.monotonic() < end else ""))
                self.release_all()
                if time.monotonic() < end:
                    self.start()
                continue
            if self.closed_at is not None:
                self.wait(0.25)
                continue
            now = time.monotonic()
            if now - last_window_check > 3:
                last_window_check = now
                self.screen.find_window()
            if self.reactivate_at is not None and now >= self.reactivate_at:
                self.reactivate_at = None
                self.activate()
            if self.own_close(end):
                continue
            action = self.rng.choices(*self.actions)[0]
            self.counts[action.__name__] = self.counts.get(action.__name__, 0) + 1
            action()
            self.wait(self.rng.uniform(0.0, 0.12))

    def own_close(self, end):
        """A run of CLOSE_RUN_MINUTES or more sends a close request of its own in its last
        minutes: as soon as a game starts there (the program's log), where a close once brought
        back the title menu, else shortly before the end. Returns whether it was sent."""
        left = end - time.monotonic()
        if self.close_sent or self.args.minutes < CLOSE_RUN_MINUTES or left > CLOSE_LAST_SECONDS:
            return False
        games = (self.program.number, self.program.stdout_text().count("New game: "))
        if self.games_seen is None or self.games_seen[0] != games[0]:
            self.games_seen = games
        in_game = games[1] > self.games_seen[1]
        if in_game or left < CLOSE_LATEST_SECONDS:
            self.close_sent = self.close_request(in_game)
        return self.close_sent

    def games(self):
        modes = {}
        for program in self.runs:
            for mode in re.findall(r"New game: ([^.]+)\.", program.stdout_text()):
                modes[mode] = modes.get(mode, 0) + 1
        return modes

    def report(self):
        first = next((p.samples for p in self.runs if p.samples), [])
        last = self.runs[-1].samples if self.runs else []
        modes = self.games()
        log("events sent: %d (%s)" % (self.events, ", ".join(
            "%s %d" % (k, v) for k, v in sorted(self.counts.items()))))
        log("games played: %d (%s)" % (sum(modes.values()), ", ".join(
            "%s %d" % (k, v) for k, v in sorted(modes.items())) or "none"))
        log("normal ends and restarts: %d; close requests: %d (%d during a game)" %
            (self.restarts, len(self.closes), sum(self.closes)))
        log("the game's window activated by a probe of a still picture: %d times, brought back "
            "from minimised or another desktop: %d times; still pictures of a running program: "
            "%d" % (self.activations, self.brought_back,
                    sum(e.startswith("running") for e in self.examinations)))
        if first and last:
            settled = [m for t, m in first if t >= MEMORY_WARMUP_SECONDS] or [first[-1][1]]
            log("resident memory: %.0f MB at the start (after the first minute: %.0f MB), "
                "%.0f MB at the end, highest %.0f MB" %
                (first[0][1], settled[0], last[-1][1],
                 max(m for p in self.runs for _, m in p.samples)))
        errors = sum(len(re.findall(r"\((error|critical)\)", p.stdout_text())) for p in self.runs)
        warnings = sum(len(re.findall(r"\(warning\)", p.stdout_text())) for p in self.runs)
        log("the program's log: %d warnings, %d errors" % (warnings, errors))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--minutes", type=float, default=2.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workdir", help="working directory of the program (default: new)")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    # A test runner's time-out ends the run in order: the program and the X server go too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("monkey: terminated"))
    monkey = Monkey(args)
    log("seed %d, %.1f minutes, program %s, directory %s" %
        (args.seed, args.minutes, args.program, monkey.workdir))
    failed = None
    xvfb = monkey.xvfb = start_xvfb()
    try:
        monkey.wm = start_openbox(monkey.workdir)
        monkey.run()
        for program in monkey.runs:
            program.check_memory_trend()
    except Failure as failure:
        failed = str(failure)
    finally:
        monkey.release_all()
        if monkey.runs and monkey.runs[-1].process.poll() is None:
            monkey.runs[-1].process.kill()
            monkey.runs[-1].process.wait()
        monkey.screen.close()
        monkey.stop_clients()
        xvfb.terminate()
        xvfb.wait()
    monkey.report()
    if not failed and not args.workdir:
        shutil.rmtree(monkey.workdir, ignore_errors=True)
    if failed:
        log("FAILED (seed %d, after %d events; logs in %s): %s" %
            (args.seed, monkey.events, monkey.workdir, failed))
        print("monkey: 0 passed, 1 failed")
        sys.exit(1)
    print("monkey: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
