#!/usr/bin/python3
"""A screen reader's view of the running game, through AT-SPI: finds the board's elements by
name, plays a card that fits and turns a stock card through their press actions, takes a move
back, moves the focus with keys, and checks what is announced on the way. Prints what a screen
reader hears, one event a line."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

RANKS = ["Ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Jack", "Queen", "King"]
heard = []


def fail(message):
    print("\n".join(heard), file=sys.stderr)
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def pump(seconds=0.0):
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.time() >= deadline:
            return
        time.sleep(0.02)


def wait_for(what, predicate, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        pump()
        try:
            result = predicate()
        except Exception:  # an object that went away while asked
            result = None
        if result:
            return result
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def states(acc):
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def describe(acc):
    return "%s %r" % (acc.getRoleName(), acc.name)


def on_event(event):
    try:
        source = describe(event.source)
    except Exception:
        source = "(gone)"
    if event.type.startswith("object:state-changed:") and not event.detail1:
        return  # a state that ended: a screen reader says nothing for it
    heard.append("%s: %s" % (event.type.rstrip(":"), source))


def say(step):
    heard.append("-- " + step)
    print("-- " + step, flush=True)


def find_application():
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Tollvane":
                return app
        return None

    return wait_for("the game on the accessibility bus", look, 20)


def child_named(parent, role, name):
    for i in range(parent.childCount):
        child = parent.getChildAtIndex(i)
        if child is not None and child.getRole() == role and child.name == name:
            return child
    return None


def press(acc):
    actions = acc.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "Press" not in names:
        fail("%s has no press action: %s" % (describe(acc), names))
    actions.doAction(names.index("Press"))


def rank_of(card):
    return RANKS.index(card.split(" of ")[0]) + 1


def enter_from_splash():
    """The splash's arrow is a button named Start whose press action enters the game."""
    app = find_application()
    def welcome():
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return next((w for w in windows if w is not None and w.name == "Welcome"), None)

    splash = wait_for("the splash among %s" % [describe(app.getChildAtIndex(i))
                                               for i in range(app.childCount)], welcome, 20)
    start = child_named(splash, pyatspi.ROLE_PUSH_BUTTON, "Start")
    if start is None:
        fail("the splash has no button named Start: %s" %
             [describe(splash.getChildAtIndex(i)) for i in range(splash.childCount)])
    print("splash: %s, %s" % (describe(splash), describe(start)))
    press(start)
    return 0


def main():
    if sys.argv[1:] == ["splash"]:
        return enter_from_splash()
    pyatspi.Registry.registerEventListener(
        on_event,
        "object:property-change:accessible-name",
        "object:state-changed:focused",
        "object:state-changed:showing",
        "object:state-changed:sensitive",
        "window:activate",
        "focus:",
    )
    app = find_application()
    frame = wait_for("the board", lambda: child_named(app, pyatspi.ROLE_FRAME, "Tollvane"), 20)
    board = child_named(frame, pyatspi.ROLE_FILLER, "Board")
    if board is None:
        fail("no board in the window")
    elements = [board.getChildAtIndex(i) for i in range(board.childCount)]

    def the(role, prefix):
        found = [e for e in elements if e.getRole() == role and e.name.startswith(prefix)]
        if len(found) != 1:
            fail("%d %s elements named %s..." % (len(found), role, prefix))
        return found[0]

    stock = the(pyatspi.ROLE_PUSH_BUTTON, "Stock, ")
    pile = the(pyatspi.ROLE_LABEL, "Discard pile: ")
    undo = the(pyatspi.ROLE_PUSH_BUTTON, "Undo last move")
    counter = [e for e in elements if e.getRole() == pyatspi.ROLE_LABEL and e is not pile][0]
    slots = [e for e in elements if e.getRole() == pyatspi.ROLE_PUSH_BUTTON and e not in (stock, undo)]

    # Before the first deal: 35 empty places, nothing to press, no unnamed helper.
    if len(elements) != 39 or len(slots) != 35:
        fail("the board lists %d elements, %d places" % (len(elements), len(slots)))
    if any(not e.name for e in elements):
        fail("an unnamed element on the board")
    if {s.name for s in slots} != {"Empty place"} or any("sensitive" in states(s) for s in slots):
        fail("places before the first deal: %s" % sorted({s.name for s in slots}))
    if "sensitive" in states(stock) or "showing" in states(undo):
        fail("the stock can be pressed or the undo button shows before the first deal")
    print("before the deal: 35 empty places, %r, %r, counter %r" % (stock.name, pile.name, counter.name))

    say("File, Deal through the menu's press action")
    menu_bar = [frame.getChildAtIndex(i) for i in range(frame.childCount)
                if frame.getChildAtIndex(i).getRole() == pyatspi.ROLE_MENU_BAR][0]
    file_menu = child_named(menu_bar, pyatspi.ROLE_MENU_ITEM, "File").getChildAtIndex(0)
    deal = child_named(file_menu, pyatspi.ROLE_MENU_ITEM, "Deal")
    press(deal)
    wait_for("the deal", lambda: stock.name == "Stock, 16 cards" and "sensitive" in states(stock))
    if counter.name != "16":
        fail("the counter reads %r after the deal" % counter.name)

    def free_cards():
        return [s for s in slots if {"sensitive", "focusable", "showing"} <= states(s)]

    def top():
        return pile.name[len("Discard pile: "):]

    def fits(card):
        pile_rank = rank_of(top())
        return pile_rank != 13 and abs(rank_of(card) - pile_rank) == 1

    if len(free_cards()) != 7:
        fail("%d free cards after the deal" % len(free_cards()))
    # Nothing reacts during the deal's pause: a reader that keeps states learns at its end that
    # the stock and the free cards can be pressed.
    for acc in [stock] + free_cards():
        wait_for("%s to be announced as pressable" % describe(acc),
                 lambda: any(h == "object:state-changed:sensitive: " + describe(acc) for h in heard), 5)
    print("dealt: pile %r, free cards %s" % (pile.name, [c.name for c in free_cards()]))

    # Turn stock cards until a free card fits.
    while True:
        fitting = [c for c in free_cards() if fits(c.name)]
        if fitting:
            break
        left = int(counter.name)
        if left == 0:
            fail("no card fits in the known deal")
        say("press the stock")
        before = pile.name
        press(stock)
        wait_for("the stock's new count", lambda: stock.name == ("Stock, %d card%s" % (left - 1, "" if left == 2 else "s")))
        wait_for("the counter", lambda: counter.name == str(left - 1))
        wait_for("the pile's new top", lambda: pile.name != before)

    card = fitting[0]
    played = card.name
    say("press %r on %r" % (played, pile.name))
    before_play = pile.name
    free_before = {c.name for c in free_cards()}
    press(card)
    wait_for("the pile to show the card", lambda: pile.name == "Discard pile: " + played)
    wait_for("the card to leave the board", lambda: "showing" not in states(card))
    # A reader that keeps states learns that the uncovered card can now be pressed.
    uncovered = wait_for("a newly free card", lambda: {c.name for c in free_cards()} - free_before)
    wait_for("the undo button", lambda: {"showing", "sensitive", "focusable"} <= states(undo))

    say("press the undo button")
    press(undo)
    wait_for("the pile's old top", lambda: pile.name == before_play)
    wait_for("the card back on the board", lambda: {"showing", "sensitive"} <= states(card))
    wait_for("the undo button to go", lambda: "showing" not in states(undo))

    left = int(counter.name)
    if left > 0:
        say("press the stock")
        before = pile.name
        press(stock)
        expected = "Stock, %d card%s" % (left - 1, "" if left == 2 else "s")
        wait_for("the stock's new count", lambda: stock.name == expected)
        wait_for("the counter", lambda: counter.name == str(left - 1))
        wait_for("a new top on the pile", lambda: pile.name != before)

    # The announcements a screen reader relies on were sent.
    def announced(kind, acc_name):
        return any(h.startswith(kind) and h.endswith(repr(acc_name)) for h in heard)

    for kind, name in [
        ("object:property-change:accessible-name", "Discard pile: " + played),
        ("object:property-change:accessible-name", before_play),
        ("object:property-change:accessible-name", stock.name),
        ("object:property-change:accessible-name", counter.name),
        ("object:state-changed:showing", "Undo last move"),
    ] + [("object:state-changed:sensitive", name) for name in uncovered]:
        wait_for("%s %r" % (kind, name), lambda: announced(kind, name), 5)

    # Keys: the focus goes where they send it, and a play moves it to the uncovered card.
    say("Tab")
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    first = free_cards()[0]
    wait_for("the focus on the first free card", lambda: "focused" in states(first))
    wait_for("the focus event", lambda: announced("object:state-changed:focused", first.name))
    say("Down")
    subprocess.run(["xdotool", "key", "Down"], check=True)
    wait_for("the focus on the stock row", lambda: "focused" in states(stock) or "focused" in states(undo))

    print("\n".join(heard))
    return 0


if __name__ == "__main__":
    sys.exit(main())
