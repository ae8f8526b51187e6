#!/usr/bin/python3
"""What a screen reader gets from the register, read through AT-SPI as one reads the desktop.

    screen_reader.py path/to/zakromnik REGISTER-FOLDER

Starts the window in the folder (its goods.txt is the three goods that run-atspi.sh writes), drives it
with xdotool and prints, as it goes, the tree of the window, the focus events and each dialog's title and
fields. Every check is made after all is printed, so that a failing run still shows everything; the exit
status is the number of failed checks. Runs on the session bus of dbus-run-session, with the X server of
run-atspi.sh.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

LONG_NAME = "Печенье овсяное с изюмом и мёдом"  # 32 characters, more than the column shows

focus_events = []
failures = []


def pump(seconds=0.4):
    """Runs the main loop for a while, so that the events sent meanwhile arrive."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def keys(*names):
    """Types the keys, then waits until the focus events they cause have stopped coming."""
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)
    end = time.monotonic() + 10
    heard_so_far = -1
    while len(focus_events) != heard_so_far and time.monotonic() < end:
        heard_so_far = len(focus_events)
        pump(0.6)


def describe(accessible):
    """One line as a screen reader would speak it: role, name, description, value, text."""
    try:
        parts = [accessible.getRoleName(), f"«{accessible.name}»"]
        if accessible.description:
            parts.append(f"description «{accessible.description}»")
        try:
            value = accessible.queryValue()
            parts.append(f"value {value.currentValue:.0f} of {value.minimumValue:.0f}..{value.maximumValue:.0f}")
        except NotImplementedError:
            pass
        try:
            text = accessible.queryText()
            shown = text.getText(0, -1)
            if shown and shown != accessible.name:
                parts.append(f"text «{shown}»")
        except NotImplementedError:
            pass
        for relation in accessible.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
                parts.append(f"labelled by «{relation.getTarget(0).name}»")
        states = accessible.getState()
        if not states.contains(pyatspi.STATE_SENSITIVE):
            parts.append("unavailable")
        if states.contains(pyatspi.STATE_SELECTED):
            parts.append("selected")
        return " ".join(parts)
    except Exception as error:  # an object that went away while it was read
        return f"<gone: {error}>"


def on_focus(event):
    if event.detail1 == 1:
        focus_events.append(describe(event.source))


def print_tree(accessible, depth=0, skip_cells=False):
    print("  " * depth + describe(accessible))
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        if skip_cells and child.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM) and i > 6:
            continue
        print_tree(child, depth + 1, skip_cells)


def find(accessible, predicate):
    if predicate(accessible):
        return accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None and (found := find(child, predicate)) is not None:
            return found
    return None


def find_all(accessible, predicate, found=None):
    found = [] if found is None else found
    if predicate(accessible):
        found.append(accessible)
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            find_all(child, predicate, found)
    return found


def application(name, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        pump(0.2)
    sys.exit(f"no application «{name}» on the accessibility bus")


def window_titled(app, title, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title:
                return window
        pump(0.2)
    return None


def give_focus(title):
    """Gives the window the keyboard focus, as a window manager would (there is none)."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True, timeout=30)
    subprocess.run(["xdotool", "windowfocus", "--sync", found.stdout.split()[0]], check=True)
    pump(1.0)


def heard(title, count_before):
    """Prints the focus events since count_before."""
    print(f"-- {title}")
    for line in focus_events[count_before:]:
        print(f"   focus: {line}")
    return focus_events[count_before:]


def check(condition, what):
    if not condition:
        failures.append(what)


def announced(events, *words):
    return any(all(word in line for word in words) for line in events)


def print_dialog(app, title):
    dialog = window_titled(app, title)
    print(f"-- the dialog «{title}»")
    if dialog is None:
        print("   not found")
        return None
    print_tree(dialog, 1)
    return dialog


def main():
    exe, folder = sys.argv[1], sys.argv[2]
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    log = open(os.path.join(folder, "..", "app.log"), "w")
    process = subprocess.Popen([exe], cwd=folder, stdout=log, stderr=log)
    try:
        run(process)
    finally:
        # SIGTERM closes the window as its close box does.
        process.terminate()
        status = process.wait(30)
    check(status == 0, f"the register ends with status 0, not {status}")
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return len(failures)


def run(process):
    app = application("zakromnik")
    main_window = window_titled(app, "Закромник")
    give_focus("Закромник")

    print("-- the main window")
    print_tree(main_window, 1, skip_cells=True)
    heard("at start", 0)
    check(main_window.getRole() == pyatspi.ROLE_FRAME, "the main window is a frame")
    buttons = find_all(main_window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    descriptions = sorted(b.description for b in buttons if b.description)
    check(descriptions == sorted(["Добавить товар", "Редактировать товар", "Удалить товар", "Добавить страну",
                                  "Редактировать страну", "Удалить страну"]),
          f"the six buttons name their group: {descriptions}")
    check(sorted(b.name for b in buttons).count("Добавить") == 2, "the captions stay")
    long_cell = find(main_window, lambda a: a.getRole() == pyatspi.ROLE_TABLE_CELL and a.name.startswith("Печенье"))
    check(long_cell is not None and long_cell.name == LONG_NAME, "a cut cell's name is its whole text")

    count = len(focus_events)
    for key in ("Up", "End", "Up", "Up", "Up"):
        keys(key)
    events = heard("moving through the grid: Up, End, Up, Up, Up", count)
    check(announced(events, "Наименование: Чай", "Страна-импортёр: Индия", "Количество: 70"),
          "a row is announced with its three cells and their headers")
    check(announced(events, "Пустая строка"), "the empty last row is announced")

    count = len(focus_events)
    keys("Tab", "Down")
    events = heard("Tab into the country list, Down", count)
    country_list = find(main_window, lambda a: a.getRole() == pyatspi.ROLE_LIST)
    selected = [country_list.getChildAtIndex(i).name for i in range(country_list.childCount)
                if country_list.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]
    print(f"   selected: {selected}")
    check(selected == ["Индия"], f"the first Down selects the first country: {selected}")
    edit_country = find(main_window, lambda a: a.description == "Редактировать страну")
    check(edit_country is not None and edit_country.getState().contains(pyatspi.STATE_SENSITIVE),
          "a country chosen with the keys enables its buttons")

    # Back to the grid, onto Чай, and "Редактировать" of the goods: the list, "Добавить", "Редактировать".
    keys("shift+Tab")
    count = len(focus_events)
    keys("Tab", "Tab", "Tab", "space")
    heard("«Редактировать» of the goods", count)
    dialog = print_dialog(app, "Редактор товаров")
    quantity = dialog and find(dialog, lambda a: a.getRole() == pyatspi.ROLE_SPIN_BUTTON)
    check(quantity is not None and quantity.queryValue().currentValue == 70
          and quantity.queryValue().maximumValue == 1000000, "the quantity field reads its value and range")

    count = len(focus_events)
    keys("Tab", "Tab", "Tab", "space")  # the country, the quantity, "Сохранить"
    heard("«Сохранить» with the country not chosen again", count)
    box = print_dialog(app, "Ошибка ввода")
    check(box is not None and find(box, lambda a: a.name == "Страна не выбрана!") is not None,
          "the error box reads its message")
    keys("Return")
    give_focus("Редактор товаров")
    count = len(focus_events)
    keys("Escape")
    give_focus("Закромник")
    heard("the good editor cancelled", count)

    count = len(focus_events)
    keys("Tab", "Tab", "Tab", "space")  # from "Редактировать": "Удалить", "Сортировать", "Добавить" of the countries
    heard("«Добавить» of the countries", count)
    dialog = print_dialog(app, "Редактор стран")
    check(dialog is not None and find(dialog, lambda a: a.name == "Введите название страны"
                                      and a.getRole() == pyatspi.ROLE_TEXT) is not None,
          "the country editor's field is named")
    keys("Escape")
    check(process.poll() is None, "the register runs to the end")


if __name__ == "__main__":
    sys.exit(main())
