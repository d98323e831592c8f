#!/usr/bin/python3
"""The monkey's judgement (tools/monkey.py) on the real program under a window manager: a still
screen is one picture whatever the capture's header holds; a program that has stopped or spins is
hung, under random input too; a running one whose picture stands still because another window
took the focus or a capture of a joystick button takes every key is not, but one that keeps
drawing the same picture and takes no input fails within two minutes, whatever another window
did over its window meanwhile, and one that goes on after a close request fails within seconds;
a window restored after a flood of events draws again; memory that keeps growing is caught,
warming up in steps and busy games are not. Usage: monkey_test.py PROGRAM"""
import argparse
import importlib.util
import os
import random
import shutil
import signal
import struct
import sys
import tempfile
import time

from PIL import Image, ImageStat

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The monkey is loaded from the source tree, which gets no bytecode cache.
sys.dont_write_bytecode = True
spec = importlib.util.spec_from_file_location("monkey", os.path.join(REPO, "tools", "monkey.py"))
monkey = importlib.util.module_from_spec(spec)
spec.loader.exec_module(monkey)
monkey.log = lambda message: print("  monkey: " + message, flush=True)


RUNS = []


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok -", message, flush=True)


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
    return True


class Run:
    """The monkey's machinery around one program in a window, without its random input."""

    def __init__(self, program, workdir):
        with open(os.path.join(workdir, "settings.xml"), "w") as f:
            f.write('<settings><screen fullscreen="false"/>'
                    '<sound volumeSfx="0" volumeMusic="0"/></settings>')
        self.m = monkey.Monkey(argparse.Namespace(program=program, seed=1, minutes=1,
                                                  workdir=workdir))
        self.m.xvfb, self.m.wm = XVFB, WM
        # Close requests come only where a case sends one: at random, one would end the program
        # a case examines, or bring up the window manager's offer to end a program that stopped
        # answering it.
        actions, weights = self.m.actions
        self.m.actions = ([a for a in actions if a != self.m.close_request],
                          [w for a, w in zip(actions, weights) if a != self.m.close_request])
        self.m.start()
        self.program = self.m.program
        RUNS.append(self)
        # The images are in once the menu answers the screenshot key.
        check(wait_for(self.screenshot_answered, 90), "the program runs and takes screenshots")
        # A busy machine may answer an earlier try's key after a later one's: the checks start
        # once the screenshot has stood still for 5 s.
        path = os.path.join(self.m.workdir, "screenshot.png")
        for _ in range(12):
            before = os.stat(path).st_mtime_ns
            time.sleep(5)
            if os.stat(path).st_mtime_ns == before:
                break

    def screenshot_answered(self, seconds=1.0):
        path = os.path.join(self.m.workdir, "screenshot.png")
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        monkey.x("xdotool", "key", "F12")
        return wait_for(lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before,
                        seconds)

    def main_menu_shown(self, seconds=30.0):
        """The program's own screenshot, read once written whole: whether the main menu is drawn
        (its "Single Player B" button, where an attract page and the quit panel show stars).
        None without an answer."""
        path = os.path.join(self.m.workdir, "screenshot.png")

        def whole():
            try:
                with Image.open(path) as image:
                    return image.convert("RGB")
            except (OSError, SyntaxError, ValueError):
                return None
        # The program writes the file in place: a write under way changes its time by itself.
        wait_for(lambda: not os.path.exists(path) or whole() is not None, seconds)
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        monkey.x("xdotool", "key", "F12")
        shot = []

        def answered():
            if not os.path.exists(path) or os.stat(path).st_mtime_ns == before:
                return False
            shot[:] = [whole()]
            return shot[0] is not None
        if not wait_for(answered, seconds):
            return None
        return ImageStat.Stat(shot[0].crop((270, 290, 530, 305))).mean[2] > 50

    def main_menu_anew(self):
        """The main menu with its idle time just begun. Half a minute of game time without work
        there brings the attract pages, where clicks do nothing, and a busy machine's checks
        take longer. Escape brings the menu back from those pages and opens the quit panel on
        it; Escape again closes that. The game's time runs no faster than the clock: within
        20 s of an Escape, its page is still the one the screenshot showed."""
        for _ in range(5):
            sent = time.monotonic()
            monkey.x("xdotool", "key", "Escape")
            shown = self.main_menu_shown()
            if shown is not None and time.monotonic() - sent < 20:
                monkey.x("xdotool", "key", *(["Escape", "Escape"] if shown else ["Escape"]))
                return True
        return False

    def judged_hung(self):
        return self.m.examine(self.program, 10.0)

    def click(self, name):
        rect = next(t for t in self.m.targets if t[1] == name)
        px, py = self.m.point(rect)
        monkey.x("xdotool", "mousemove", str(px), str(py), "click", "1")
        time.sleep(1.0)

    def focused(self):
        return self.m.screen.focus() == int(self.m.screen.window, 16)

    def stop(self):
        self.program.process.kill()
        self.program.process.wait()
        if self.m.other and self.m.other.poll() is None:
            self.m.other.kill()
            self.m.other.wait()


def running_programs_with_a_still_picture(program, workdir):
    run = Run(program, workdir)
    m = run.m
    check(run.focused(), "the window manager gives the new window the focus")
    monkey.x("xdotool", "windowactivate", "--sync", m.other_window_id())
    check(not run.focused() and not run.screenshot_answered(2.0),
          "with another window activated through the window manager, the screenshot key goes "
          "there")
    check(run.judged_hung() is None, "a running program whose window lost the focus is not hung")
    examined = len(m.examinations)
    m.picture = m.screen.picture()
    m.probe_screenshot(run.program)
    check(len(m.examinations) == examined and run.focused() and run.screenshot_answered(5.0),
          "the probe of a still picture activates the window through the window manager, and "
          "the screenshot key reaches it")

    check(run.main_menu_anew(), "Escape shows the main menu")
    for name in ("btnSettings", "btnControlsSinglePlayer", "btnControlsPause"):
        run.click(name)
    check(not run.screenshot_answered(2.0), "a capture of a joystick button takes every key")
    check(run.judged_hung() is None, "a program waiting for a joystick button is not hung")
    monkey.x("xdotool", "key", "Escape", "Escape", "Escape")
    check(wait_for(run.screenshot_answered, 10), "Esc leaves the capture")

    # SDL 1.2 keeps its own state of the window even when its full queue drops the report of
    # the window mapped again. Each pause before the flood met the fault in some runs.
    window = m.screen.window
    verdicts = []
    for pause in (0.1, 0.3, 1.0):
        monkey.x("xdotool", "windowminimize", "--sync", window)
        time.sleep(pause)
        run.program.process.send_signal(signal.SIGSTOP)
        time.sleep(0.2)
        monkey.x("xdotool", "key", "--window", window, "--delay", "0", *["Left", "Right"] * 80)
        m.activate()
        run.program.process.send_signal(signal.SIGCONT)
        time.sleep(1.0)
        verdicts.append(run.judged_hung() if m.screen.shown() else "not restored")
    check(verdicts == [None] * 3, "a window restored through the window manager after a flood of "
          "more events than SDL's queue holds draws again (%s)" % verdicts)

    # Dead to the player: its state stands still, every event is dropped, F12 included, and it
    # draws the same picture frame after frame. Random clicks raise another window, which
    # stands over the game's right edge, and the game's window again, as a player's would: the
    # picture the program draws again after them is no answer.
    def cover():
        other = m.other_window_id()
        right, top = m.screen.origin[0] + m.screen.size[0], m.screen.origin[1]
        monkey.x("xdotool", "windowmove", "--sync", other, str(right - 90), str(top + 100))
        monkey.x("xdotool", "mousemove", str(right + 40), str(top + 150), "click", "1")
        m.wait(m.rng.uniform(0.3, 3.0))
        monkey.x("xdotool", "mousemove", str(right - 400), str(top + 300), "click", "1")
    actions = m.actions
    m.actions = (actions[0] + [cover], actions[1] + [4])
    monkey.gdb(run.program.process.pid,
               "set *(unsigned char*)'ravek::ApplicationState::perform(unsigned int)' = 0xc3",
               "set *(unsigned int*)SDL_PollEvent = 0x00c3c031")
    dead = time.monotonic()
    failure = played(run, 240)
    m.actions = actions
    check(failure and failure.startswith("the program no longer answers") and
          time.monotonic() - dead < 120,
          "random input, with another window raised over the game's now and then, fails a "
          "program that draws the same picture and takes no input within two minutes (%s)" %
          (failure and failure.splitlines()[0]))
    # The same program, which drops the close request too, goes on drawing after it.
    sent = time.monotonic()
    m.close_request()
    failure = played(run, 30)
    check(failure and failure.startswith("the program went on after a close request") and
          time.monotonic() - sent < 45,
          "a program that goes on after a close request fails within seconds (%s)" %
          (failure and failure.splitlines()[0]))
    run.stop()


def played(run, seconds):
    """Random input to the program until the monkey fails it or the seconds are over, with no
    grace for a start (the images are in): the failure's text, or None."""
    grace, monkey.START_GRACE_SECONDS = monkey.START_GRACE_SECONDS, 0.0
    started = time.monotonic()
    try:
        run.m.play(started + seconds)
        return None
    except monkey.Failure as error:
        return "%s (after %.0f s)" % (error, time.monotonic() - started)
    finally:
        monkey.START_GRACE_SECONDS = grace
        run.m.release_all()
        # Another window may have the focus that random input gave it.
        run.m.reactivate_at = None
        run.m.activate()


def stopped_programs(program, workdir):
    run = Run(program, workdir)
    run.program.process.send_signal(signal.SIGSTOP)
    # A busy machine lets the program run on for a moment before it stops.
    check(wait_for(lambda: run.program.main_thread()[0] == "T", 10), "the program stops")
    hung = run.judged_hung()
    check(hung and "no CPU time" in hung, "a stopped program is hung (%s)" % hung)
    log = run.program.stderr_text()
    check("keyboard focus: " in log and "Map State: IsViewable" in log and
          "the X server's stack" in log, "the focus, the window and the X server's stack are in "
          "its error log")
    # Judged through the monkey's watch of the picture, which a capture's incidental bytes
    # once kept from ever standing still.
    failure = played(run, 120)
    check(failure and failure.startswith("hang:") and "no CPU time" in failure,
          "random input fails it as hung (%s)" % (failure and failure.splitlines()[0]))

    run.program.process.send_signal(signal.SIGCONT)
    check(wait_for(run.screenshot_answered, 30), "continued, it answers again")
    # The main thread spins where it draws each frame.
    logged = len(run.program.stderr_text())
    monkey.gdb(run.program.process.pid, "set *(unsigned short*)SDL_GL_SwapBuffers = 0xfeeb")
    hung = run.judged_hung()
    check(hung and "no frame" in hung and "one place" in hung,
          "a program whose main thread spins is hung (%s)" % hung)
    check("SDL_GL_SwapBuffers" in run.program.stderr_text()[logged:],
          "its stacks are in its error log")
    failure = played(run, 120)
    check(failure and failure.startswith("hang:") and "no frame" in failure,
          "random input fails it as hung (%s)" % (failure and failure.splitlines()[0]))
    run.stop()


def pictures():
    """Two captures of one screen are one picture, whatever xwd leaves in the bytes around the
    pixels (the pad byte of each colour-map entry it writes, unset); a pixel changed is
    another picture."""
    capture = monkey.x("xwd", "-root", "-silent", check=True)
    fields = struct.unpack(">25I", capture[:100])
    header_size, colours = fields[0], fields[19]
    padded = bytearray(capture)
    for entry in range(colours):
        padded[header_size + 12 * entry + 11] ^= 0xA5
    changed = bytearray(capture)
    changed[header_size + 12 * colours + 4 * 1280 * 512 + 2048] ^= 0x40
    captures = [bytes(changed), bytes(padded), capture]
    xwd = monkey.x
    monkey.x = lambda *args, **kwargs: captures.pop()
    try:
        screen = monkey.Screen()
        first, padded, changed = screen.picture(), screen.picture(), screen.picture()
    finally:
        monkey.x = xwd
    check(first == padded and first != changed,
          "a capture's pad bytes do not make another picture, a pixel does")


def memory_trends():
    def judged(megabytes_a_minute, minutes, levels_off=None):
        """The verdict on a run whose memory grows by so much a minute (until levels_off
        seconds, if given), with the sanitizer allocator's dip each 20 s and, in long runs, the
        peak of a busy screen a whole minute long every four minutes."""
        program = monkey.Program.__new__(monkey.Program)
        program.samples = []
        for i in range(int(minutes * 30) + 1):
            t = i * 2.0
            grown = min(t, levels_off) if levels_off else t
            peak = 25.0 if minutes > 6 and int(t // 60) % 4 == 2 else 0.0
            program.samples.append((t, 150.0 + megabytes_a_minute * grown / 60 + peak -
                                    (8.0 if i % 10 == 5 else 0.0)))
        try:
            program.check_memory_trend()
            return None
        except monkey.Failure as failure:
            return str(failure)

    # A shorter run tells a leak from the sanitizer build's warm-up (40 MB in its first 5 to 8
    # minutes) only by its size.
    check(judged(28, 5) and judged(20, 6), "a fast leak fails a run of five or six minutes")
    check(judged(12, 4) is None and judged(25, 6, levels_off=90) is None,
          "memory that levels off, or a run too short to tell, passes")
    check(judged(3, 24) and judged(3, 60), "a leak of 3 MB a minute fails a run of 24 minutes "
          "or an hour, despite the peaks of busy screens")
    check(judged(0, 60) is None and judged(2, 60, levels_off=600) is None,
          "peaks, and memory that warms up by 20 MB in the first ten minutes, pass an hour")

    def judged_whenever(floors):
        """The verdicts on a run with the lowest level of each minute given, judged each half
        minute as the monkey judges it."""
        samples = [(60.0 * (minute + 1) + 2 * i, floor) for minute, floor in enumerate(floors)
                   for i in range(30)]
        verdicts = set()
        program = monkey.Program.__new__(monkey.Program)
        for n in range(1, len(samples) + 1, 15):
            program.samples = samples[:n]
            try:
                program.check_memory_trend()
            except monkey.Failure as failure:
                verdicts.add(str(failure))
        return verdicts

    # A sanitizer build's run of 24 minutes that went between the menu and busy games with two
    # players, and one whose last minutes rose into a busy game, as a 20-minute run's did.
    recorded = [196, 207, 230, 208, 204, 201, 197, 230, 227, 230, 232, 203, 223, 226, 199, 199,
                218, 228, 218, 218, 217, 207, 198]
    check(not judged_whenever(recorded) and
          not judged_whenever([197] * 14 + [205, 213, 220, 227, 231, 233, 234]),
          "busy games, early or late in a run, are no leak")
    # What the rule finds on realistic floors, as the README says it: the recorded run repeated
    # for an hour, and steady leaks with +-2 MB of noise on the floors.
    hour = (recorded * 3)[:60]
    noisy = [random.Random(seed) for seed in range(5)]
    check(judged_whenever([f + 4 * minute for minute, f in enumerate(hour)]) and
          all(judged_whenever([200 + 2 * m + r.uniform(-2, 2) for m in range(40)])
              for r in noisy),
          "a leak of 4 MB a minute on the recorded run's floors, and of 2 MB a minute on "
          "floors with 2 MB of noise, fails")
    check(not judged_whenever([f + 2 * minute for minute, f in enumerate(hour)]) and
          not any(judged_whenever([200 + 1.5 * m + r.uniform(-2, 2) for m in range(60)])
                  for r in noisy),
          "the rule's limit: a leak of 2 MB a minute on the recorded run's floors, or of 1.5 MB "
          "a minute on floors with 2 MB of noise, passes an hour")

    def leaking(megabytes_a_minute, since, minutes):
        """The floors of a run that leaks so much a minute from the minute given on."""
        return [192.0 + megabytes_a_minute * max(0, minute - since)
                for minute in range(1, minutes)]

    # The last two, a sanitizer build's first minutes in an hour's run and a twelve-minute one.
    check(not judged_whenever([192] * 2 + [203] * 7 + [214] * 14) and
          not judged_whenever([192] * 3 + [200] * 5 + [213] * 15) and
          not judged_whenever([193, 190, 190, 209, 226, 230, 230]) and
          not judged_whenever([195, 196, 229, 218, 224, 229, 234, 233, 234, 234]),
          "warming up in steps, each followed by a level, is no leak")
    # Healthy shapes a rule of quarters alone took for leaks: three steps 3 minutes apart, the
    # sanitizer build's warm-up and one more step, and a busy game's rise that then holds, with
    # the noise of the floors.
    # And so with one minute's burst of the sanitizer's allocator (25 MB above its neighbours)
    # anywhere from minute 14 to 19, and with the busy game's rise after the warm-up.
    noise = random.Random(7)
    busy = [[197 + noise.uniform(-jitter, jitter) + rise * min(7, max(0, minute - 10)) / 7
             for minute in range(40)] for rise, jitter in ((40, 0), (30, 3), (35, 3))]
    warm = [195, 196, 229, 218, 224, 229, 234, 233, 234, 234]
    busy += [warm + [234 + 40 * min(7, max(0, minute - start)) / 7 for minute in range(10, 40)]
             for start in range(11, 31)]
    stepped = [[192] * 3 + [200] * 3 + [208] * 3 + [216] * 31, warm + [234] + [242] * 29]
    stepped += [floors[:minute] + [floors[minute] + 25] + floors[minute + 1:]
                for floors in stepped[:2] + busy[3:] for minute in range(14, 20)]
    check(not any(judged_whenever(floors) for floors in stepped + busy),
          "steps 3 minutes apart, a warm-up then a step, a busy game's rise that holds, also "
          "after the warm-up, each with a burst anywhere from minute 14 to 19: no leak")
    late = [leaking(5, 8, 24), leaking(6, 10, 24), leaking(3, 20, 60), leaking(2, 10, 39)]
    check(all(judged_whenever(floors) for floors in late),
          "a leak that starts late fails the run, of 5 or 6 MB a minute from minute 8 or 10 of "
          "24, of 3 MB a minute from minute 20 of 60, of 2 MB a minute from minute 10 of 39")
    check(judged_whenever(leaking(3, 6, 27)) and
          judged_whenever(warm + [234 + 3 * minute for minute in range(1, 21)]),
          "a leak of 3 MB a minute fails within 20 minutes of its start, also after the "
          "sanitizer build's warm-up")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    # SDL 3 (beneath the compatibility libraries on Debian testing, Fedora and Arch) reports each
    # click of xdotool's twice over XInput2, as a double click: the second press landed on what
    # the first brought up (the settings' "Sound" lies partly under the main menu's "Settings"),
    # and the clicks into a joystick button's capture missed it. Without XInput2 a synthetic
    # click is one press there, as on SDL 1.2 and SDL 2.
    os.environ["SDL_VIDEO_X11_XINPUT2"] = "0"
    memory_trends()
    XVFB = monkey.start_xvfb()
    WM = None
    workdir = tempfile.mkdtemp(prefix="quellon-monkey-test-")
    try:
        WM = monkey.start_openbox(workdir)
        pictures()
        running_programs_with_a_still_picture(PROGRAM, workdir)
        stopped_programs(PROGRAM, workdir)
    except Exception as failure:
        print("--- the logs are in", workdir)
        for name in sorted(os.listdir(workdir)):
            if name.startswith("err."):
                with open(os.path.join(workdir, name), errors="replace") as f:
                    print("---", name, "\n" + f.read()[-4000:])
        sys.exit("FAILED: %s" % failure)
    finally:
        for run in RUNS:
            run.stop()
        if WM and WM.poll() is None:
            WM.terminate()
            WM.wait()
        XVFB.terminate()
        XVFB.wait()
    shutil.rmtree(workdir, ignore_errors=True)
