#!/usr/bin/python3
"""Presses, through their AT-SPI press actions, everything on the board that takes a press (the
stock, every card, the undo button) and every command of the board's menus, as a screen reader's
user can while a modal window is open. Prints the stock's and the pile's names before and after
and fails when either changed or a window opened. With "link", presses the help window's link
instead."""

import sys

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


def fresh(acc, read):
    """What the game answers now, not what the client kept from an earlier answer."""
    acc.clearCache()
    return read(acc)


def windows(app):
    return fresh(app, lambda a: a.childCount)


def settled(app):
    """Returns once the game has handled every press sent before: a press runs on the game's
    next pass through its event loop, and the second of two calls is answered after it."""
    for _ in range(2):
        windows(app)


def main():
    app = application()
    windows_before = windows(app)
    if sys.argv[1:] == ["link"]:
        links = [a for a in tree(app) if a.getRole() == pyatspi.ROLE_LINK]
        if not links or not press(links[0]):
            sys.exit("FAIL: no link to press")
        settled(app)
        print("pressed the link")
        if windows(app) != windows_before:
            sys.exit("FAIL: a press on the link opened a window")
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
    settled(app)
    after = (fresh(stock, lambda a: a.name), fresh(pile, lambda a: a.name))
    print("pressed %d: %s" % (len(pressed), ", ".join(sorted(set(pressed)))))
    print("before: %s / %s; after: %s / %s" % (before + after))
    if after != before:
        sys.exit("FAIL: a press got past the modal window")
    if windows(app) != windows_before:
        sys.exit("FAIL: a press opened a window")
    return 0


if __name__ == "__main__":
    sys.exit(main())
