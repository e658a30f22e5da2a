#!/usr/bin/python3
"""What a screen reader reads of Tarnwort's window, through the accessibility bus (AT-SPI): every
control's name and value against what the window shows, and Label4 announcing the time taken
when a command writes it. Run inside an X display and a D-Bus session:

    xvfb-run -a dbus-run-session -- check_accessible.py PATH/TO/tarnwort
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

EXPECTED = [  # role, name, value (the text shown), in the order of the form
    ("label", "Ver - Entschlüsselungstool", None),
    ("label", "Eingabe der zu verschlüsselnden Daten:", None),
    ("label", "Eingabe der zu entschlüssenden Daten:", None),
    ("label", "post@tarnwort.test", None),
    ("label", "", None),
    ("push button", "Verschlüsseln", None),
    ("push button", "Entschlüsseln", None),
    ("text", "Eingabe der zu verschlüsselnden Daten:",
     "Hier den zu verschlüsselnden Text eingeben\n\nhttps://www.tarnwort.example/anleitung\n"),
    ("text", "Eingabe der zu entschlüssenden Daten:",
     "Hier den zu entschlüsselnden Text eingeben\n\nhttps://www.tarnwort.example/hilfe\n"),
    ("progress bar", "Fortschritt", None),
    ("combo box", "Schlüssel", "Sonnenblumenfeld7"),
]
failures = []


def check(what, seen, wanted):
    if seen != wanted:
        failures.append(f"{what}: {seen!r}, expected {wanted!r}")


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def controls(node):
    """The form's controls: the children of the canvas, the innermost filler that has them."""
    for child in node:
        if child.getRoleName() in ("label", "push button"):
            return list(node)
        found = controls(child)
        if found:
            return found
    return None


def main():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=env)
    try:
        app = None
        for _ in range(200):
            time.sleep(0.05)
            app = next((a for a in pyatspi.Registry.getDesktop(0)
                        if a is not None and a.name == "Tarnwort"), None)
            if app is not None and controls(app):
                break
        if app is None:
            sys.exit("the window did not appear on the accessibility bus")
        found = controls(app)
        check("number of controls", len(found), len(EXPECTED))
        for node, (role, name, value) in zip(found, EXPECTED):
            check(f"role of {name!r}", node.getRoleName(), role)
            check(f"name of a {role}", node.name, name)
            if role == "combo box":
                check("key box value", text_of(node[0]), value)
                check("key box name holds no key", value in node.name, False)
            elif value is not None:
                check(f"value of {name!r}", text_of(node), value)

        # A command writes Label4; a screen reader hears of it.
        label4 = found[4]
        heard = []
        pyatspi.Registry.registerEventListener(
            lambda e: heard.append(e.source.name) if e.source == label4 else None,
            "object:property-change:accessible-name")
        found[5].queryAction().doAction(0)
        context = GLib.MainContext.default()
        deadline = time.time() + 5
        while time.time() < deadline and not heard:
            context.iteration(False)
            time.sleep(0.01)
        check("Label4 after a command", label4.name, "Benötigte Zeit 00:00:00")
        check("Label4 announced", heard[-1:], ["Benötigte Zeit 00:00:00"])
    finally:
        program.terminate()
        program.wait()
    if failures:
        sys.exit("accessibility:\n  " + "\n  ".join(failures))
    print("accessibility: every control reads as shown; Label4 announced its text")


main()
