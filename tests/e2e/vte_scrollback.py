#!/usr/bin/python3
# tm4 in VTE, the terminal widget of GNOME Terminal and xfce4-terminal, through
# its GObject binding: a whole session (the title, an entry, every result
# screen, the quit prompt refused, a resize), and the number of lines in the
# scrollback after the first paint and at the end. VTE moves the whole screen
# into the scrollback on ED 2, so only the first paint may add to it.
#   vte_scrollback.py TM4
# Prints "scrollback after the first paint N, at the end M, after a resize R"
# and ends with 0 when it did not grow, 1 when it grew, 2 when the session
# did not go as it should.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import GLib, Gtk, Vte  # noqa: E402

program = sys.argv[1]
terminal = Vte.Terminal()
terminal.set_size(80, 25)
terminal.set_scrollback_lines(10000)
window = Gtk.Window()
window.add(terminal)
window.show_all()

# The session: keys, each with the text that shows once they have acted
# (VTE's text leaves out the blanks that end a row).
steps = [
    (" ", "[*]"),
    ("i", "New Digit:"),
    ("8\r", "\n" + " " * 30 + "8\n"),
    ("r", "32768"),
    ("a", "Algebra"),
    ("b", "Octal"),
    ("t", "Trig."),
    ("r", "2.828427"),
    ("q", "End Program"),
    ("n", None),
]
result = {"first": None, "last": None, "after_resize": None, "failure": None, "status": None}


def scrollback():
    adjustment = terminal.get_vadjustment()
    return int(adjustment.get_upper() - adjustment.get_page_size())


def shown():
    # Rows count from the top of the scrollback: the screen is below it.
    first = scrollback()
    text = terminal.get_text_range(first, 0, first + terminal.get_row_count() - 1,
                                   terminal.get_column_count())
    return text[0] if isinstance(text, tuple) else text


def wait_for(text, then, limit_ms=10000):
    waited = [0]

    def check():
        if text is None or text in shown():
            GLib.timeout_add(300, then)
            return False
        waited[0] += 50
        if waited[0] > limit_ms:
            result["failure"] = "never showed: " + text + "; the screen: " + shown()
            Gtk.main_quit()
            return False
        return True

    GLib.timeout_add(50, check)


def run_step(index):
    if index == len(steps):
        result["last"] = scrollback()
        # A larger window: a full repaint, which must not add to it either
        # (a larger window may take lines back out of the scrollback).
        terminal.set_size(100, 30)

        def after_resize():
            result["after_resize"] = scrollback()
            terminal.feed_child(b"qy")
            return False

        GLib.timeout_add(800, after_resize)
        return False
    keys, text = steps[index]
    terminal.feed_child(keys.encode())
    wait_for(text, lambda: run_step(index + 1))
    return False


def title_shown():
    result["first"] = scrollback()
    run_step(0)
    return False


def ended(_terminal, status):
    result["status"] = status
    Gtk.main_quit()


terminal.connect("child-exited", ended)
terminal.spawn_async(Vte.PtyFlags.DEFAULT, None, [program], ["TERM=xterm-256color"],
                     GLib.SpawnFlags.DEFAULT, None, None, -1, None, None, None)
wait_for("Press SpaceBar to begin.", title_shown)
GLib.timeout_add(60000, Gtk.main_quit)
Gtk.main()

if result["failure"] or result["first"] is None or result["last"] is None or result["status"] != 0:
    print("the session did not go through:", result)
    sys.exit(2)
print("scrollback after the first paint %d, at the end %d, after a resize %d"
      % (result["first"], result["last"], result["after_resize"]))
sys.exit(0 if result["first"] == result["last"] and result["after_resize"] <= result["first"] else 1)
