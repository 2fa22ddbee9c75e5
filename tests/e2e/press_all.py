#!/usr/bin/python3
"""Presses, through their AT-SPI press actions, everything on the board that takes a press (the
stock, every card, the undo button) and every command of the board's menus, as a screen reader's
user can while a modal window is open. Prints the stock's and the pile's names before and after
and fails when either changed. With "link", presses the help window's link instead."""

import sys
import time

import pyatspi


def tree(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from tree(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Tollvane":
            return app
    sys.exit("FAIL: the game is not on the accessibility bus")


def press(acc):
    actions = acc.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "Press":
            actions.doAction(i)
            return True
    return False


def main():
    app = application()
    if sys.argv[1:] == ["link"]:
        links = [a for a in tree(app) if a.getRole() == pyatspi.ROLE_LINK]
        if not links or not press(links[0]):
            sys.exit("FAIL: no link to press")
        print("pressed the link")
        return 0
    frame = next(a for a in tree(app) if a.getRole() == pyatspi.ROLE_FRAME and a.name == "Tollvane")
    everything = list(tree(frame))
    stock = next(a for a in everything if a.name.startswith("Stock, "))
    pile = next(a for a in everything if a.name.startswith("Discard pile: "))
    before = (stock.name, pile.name)
    pressed = []
    for acc in everything:
        role = acc.getRole()
        if role == pyatspi.ROLE_PUSH_BUTTON or (role == pyatspi.ROLE_MENU_ITEM and acc.name in
                                     ("Deal", "Exit", "Rules", "Example", "About...")):
            if press(acc):
                pressed.append(acc.name)
    time.sleep(0.5)
    after = (stock.name, pile.name)
    print("pressed %d: %s" % (len(pressed), ", ".join(sorted(set(pressed)))))
    print("before: %s / %s; after: %s / %s" % (before + after))
    if after != before:
        sys.exit("FAIL: a press got past the modal window")
    return 0


if __name__ == "__main__":
    sys.exit(main())
