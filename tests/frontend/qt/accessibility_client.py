#!/usr/bin/python3
"""A real assistive-technology client on AT-SPI: finds the veltrane window, reads its controls'
roles, names and the progress bar's value while a file converts, hears the status line's
changes, waits for the last word and presses OK through its action. Prints a transcript; exits
non-zero on the first thing that is not as a screen reader needs it.

    accessibility_client.py PID_FILE FIRST_STATUS NEXT_STATUS

The client listens before the program starts: it prints "listening" once its listener is known
to the registry, and then waits for the program's process id in PID_FILE. An application's bridge
learns at its start which events have listeners, so every change after that start must be heard.
FIRST_STATUS is the status line while the first file converts, NEXT_STATUS while the next one
does.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

pid_file = sys.argv[1]
pid = None
file_name = sys.argv[2]
next_name = sys.argv[3]
names_heard = []
deadline = time.monotonic() + 280


def say(text):
    print(text, flush=True)


def fail(text):
    say("FAIL: " + text)
    pyatspi.Registry.stop()
    sys.exit(1)


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.GError:
            continue
    return None


def read_pid():
    try:
        with open(pid_file) as f:
            return int(f.read())
    except (OSError, ValueError):
        return None


def on_name_change(event):
    # The event names its source only, as a screen reader gets it: the name is read now, afresh.
    # A late event may so read a later text, never an earlier one.
    try:
        event.source.clear_cache()
        names_heard.append((event.source.get_process_id(), event.source.getRoleName(),
                            event.source.name))
    except GLib.GError:
        pass


class Steps:
    def __init__(self):
        self.state = "find"
        self.controls = {}
        self.seen_mid_file = False
        self.complete_seen = None

    def control(self, role, name=None):
        for accessible in walk(self.window):
            if accessible.getRoleName() == role and (name is None or accessible.name == name):
                return accessible
        return None

    def status_line(self):
        # The notification whose name is the status line's whole text: screen readers speak a
        # notification as it shows, where they pass over a label's changes.
        for accessible in walk(self.window):
            if accessible.getRoleName() == "notification":
                # Read afresh from the application: this client's cache follows the name only
                # through change events, which may come later than the text itself.
                accessible.clear_cache()
                return accessible
        return None

    def tick(self):
        if time.monotonic() > deadline:
            if self.state == "find":
                say("pid %r; applications on the desktop: %r" % (pid, self.applications()))
            fail("gave up in state " + self.state)
        try:
            getattr(self, "step_" + self.state)()
        except GLib.GError as error:
            say("(retrying after " + str(error) + ")")
        return self.state != "done"

    def applications(self):
        desktop = pyatspi.Registry.getDesktop(0)
        found = []
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                found.append((app.name, app.get_process_id(), app.childCount))
            except (GLib.GError, AttributeError) as error:
                found.append(str(error))
        return found

    def step_find(self):
        global pid
        if pid is None:
            pid = read_pid()
            if pid is None:
                return
        app = find_application()
        if app is None:
            return
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        windows = [w for w in windows if w is not None and w.getRoleName() in ("dialog", "frame")]
        if not windows:
            return
        self.window = windows[0]
        say("application %r, window role %r name %r" % (app.name, self.window.getRoleName(),
                                                         self.window.name))
        expected = [("label", "Drop area"), ("progress bar", "Conversion progress"),
                    ("push button", "OK"), ("push button", "Cancel")]
        for role, name in expected:
            found = self.control(role, name)
            if found is None:
                fail("no %s named %r" % (role, name))
            say("found %s %r: %s" % (role, name, found.description))
        self.state = "converting"

    def step_converting(self):
        bar = self.control("progress bar", "Conversion progress")
        value = bar.queryValue()
        status = self.status_line()
        if status is None:
            fail("no status line")
        if value.currentValue > 0 and status.name == file_name:
            say("while converting: status %r, progress %d of %d" %
                (status.name, value.currentValue, value.maximumValue))
            self.seen_mid_file = True
            self.state = "complete"
        elif status.name == "Conversion Complete.":
            fail("the file converted before it could be watched")

    def step_complete(self):
        status = self.status_line()
        if status.name != "Conversion Complete.":
            return
        heard = [name for source, role, name in names_heard
                 if source == pid and role == "notification"]
        # The event may reach this client a little after the text it announces can be read.
        if "Conversion Complete." not in heard:
            if self.complete_seen is None:
                self.complete_seen = time.monotonic()
            if time.monotonic() - self.complete_seen < 30:
                return
        value = self.control("progress bar", "Conversion progress").queryValue()
        say("after the batch: status %r, progress %d of %d" %
            (status.name, value.currentValue, value.maximumValue))
        if value.currentValue != value.maximumValue or value.maximumValue <= 0:
            fail("the bar does not show the batch finished")
        say("status changes heard: %r" % heard)
        # Three changes: the first file, the next one, the last word. The first may come before
        # the program's bridge is on the bus; each later one is announced once, in order.
        changes = [file_name, next_name, "Conversion Complete."]
        if not 2 <= len(heard) <= 3:
            fail("%d announcements of the status line's 3 changes" % len(heard))
        if heard[-1] != "Conversion Complete.":
            fail("the last word was not announced last")
        places = [changes.index(name) if name in changes else -1 for name in heard]
        if -1 in places or places != sorted(places):
            fail("announcements read out of order or unknown: %r" % heard)
        ok = self.control("push button", "OK")
        action = ok.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        say("OK button actions: %r" % names)
        lower = [name.lower() for name in names]
        if "press" not in lower:
            fail("OK cannot be pressed through its action")
        action.doAction(lower.index("press"))
        say("pressed OK")
        self.state = "done"
        pyatspi.Registry.stop()


steps = Steps()
pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
say("listening")
GLib.timeout_add(50, steps.tick)
pyatspi.Registry.start()
sys.exit(0 if steps.state == "done" else 1)
