"""A small assistive-technology client over AT-SPI: finds the program on the
accessibility bus, reads the whole tree of every window the way a screen
reader does (name, role, states, description, text, value, actions of every
object), and presses controls by the name the operator sees."""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402,F401


def _safe(f, default=None):
    try:
        return f()
    except Exception:
        return default


def wait_for_display(timeout):
    """Whether the display took a client within `timeout` seconds (it may
    take a while on a loaded machine)."""
    import subprocess
    end = time.monotonic() + timeout
    while subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL).returncode != 0:
        if time.monotonic() > end:
            return False
        time.sleep(0.2)
    return True


def applications():
    """The applications on the bus now (the desktop's list is cached: it is
    read afresh)."""
    desk = Atspi.get_desktop(0)
    _safe(desk.clear_cache)
    apps = (_safe(lambda: desk.get_child_at_index(i)) for i in range(_safe(desk.get_child_count, 0) or 0))
    return [a for a in apps if a is not None]


def find_app(name, timeout=30.0, pid=None):
    """The application of that name on the bus; with `pid`, the one of that
    process (an earlier process of the same name may still be listed)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for app in applications():
            if not (_safe(app.get_name, "") == name or name == "*"):
                continue
            if pid is None or _safe(app.get_process_id) == pid:
                return app
        # The desktop's list of applications follows the registry's events.
        ctx = GLib.MainContext.default()
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.2)
    return None


def listed():
    """The applications on the bus, as (name, process), for a failure."""
    return [(_safe(a.get_name, ""), _safe(a.get_process_id)) for a in applications()]


def read_object(o):
    """What a screen reader asks of one object."""
    facts = [_safe(o.get_name, ""), _safe(o.get_role_name, ""), _safe(o.get_description, "")]
    states = _safe(o.get_state_set)
    if states is not None:
        facts.append(_safe(states.get_states, []))
    text = _safe(o.get_text_iface)
    if text is not None:
        n = _safe(lambda: Atspi.Text.get_character_count(text), 0) or 0
        facts.append(_safe(lambda: Atspi.Text.get_text(text, 0, min(n, 200)), ""))
    value = _safe(o.get_value_iface)
    if value is not None:
        facts.append(_safe(lambda: Atspi.Value.get_current_value(value)))
    action = _safe(o.get_action_iface)
    if action is not None:
        for k in range(_safe(lambda: Atspi.Action.get_n_actions(action), 0) or 0):
            facts.append(_safe(lambda: Atspi.Action.get_action_name(action, k)))
    facts.append(_safe(lambda: o.get_extents(Atspi.CoordType.SCREEN)))
    _safe(o.get_index_in_parent)
    _safe(o.get_parent)
    return facts


def walk(o, visit, depth=0, limit=4000, seen=None):
    """Every object under o, depth first, at most `limit` objects."""
    if seen is None:
        seen = [0]
    if seen[0] >= limit:
        return
    seen[0] += 1
    visit(o, depth)
    n = _safe(o.get_child_count, 0) or 0
    for i in range(n):
        c = _safe(lambda: o.get_child_at_index(i))
        if c is not None:
            walk(c, visit, depth + 1, limit, seen)


def read_all(app, limit=4000):
    """Reads every window of the application; returns how many objects."""
    count = [0]

    def visit(o, depth):
        read_object(o)
        count[0] += 1

    walk(app, visit, limit=limit)
    return count[0]


def windows(app):
    out = []
    for i in range(_safe(app.get_child_count, 0) or 0):
        w = _safe(lambda: app.get_child_at_index(i))
        if w is not None:
            out.append(w)
    return out


def find(root, name=None, role=None, showing=True, limit=4000, window=None):
    """The first object under root with this name (and role), searched in
    the top-level windows `window` accepts (by name and role), not inside
    tables, grids and lists (no control is pressed there)."""
    hit = []

    def search(o, depth):
        if hit or depth > 40:
            return
        r = _safe(o.get_role_name, None)
        if (name is None or _safe(o.get_name, None) == name) and (role is None or r == role):
            st = _safe(o.get_state_set)
            if not showing or (st is not None and st.contains(Atspi.StateType.SHOWING)):
                hit.append(o)
                return
        if r in ("table", "list", "tree table", "table cell"):
            return
        for i in range(_safe(o.get_child_count, 0) or 0):
            c = _safe(lambda: o.get_child_at_index(i))
            if c is not None:
                search(c, depth + 1)
            if hit:
                return

    if _safe(root.get_role_name, None) == "application":
        for w in windows(root):
            if window is None or window(_safe(w.get_name, ""), _safe(w.get_role_name, "")):
                search(w, 1)
                if hit:
                    break
    else:
        search(root, 0)
    return hit[0] if hit else None


def press(o, prefer=("Press", "press", "click", "Toggle", "toggle")):
    action = o.get_action_iface()
    if action is None:
        raise RuntimeError("no actions on %s" % _safe(o.get_name))
    n = Atspi.Action.get_n_actions(action)
    names = [Atspi.Action.get_action_name(action, k) for k in range(n)]
    for want in prefer:
        if want in names:
            return Atspi.Action.do_action(action, names.index(want))
    return Atspi.Action.do_action(action, 0)


class Listener:
    """Listens to the bridge's events as a screen reader does, and reads the
    object each event comes from."""

    KINDS = ("object:children-changed", "object:state-changed", "object:property-change",
             "object:text-changed", "object:text-caret-moved", "object:selection-changed",
             "object:active-descendant-changed", "object:visible-data-changed", "object:value-changed",
             "window:", "focus:")

    def __init__(self):
        self.count = 0
        self.listener = Atspi.EventListener.new(self._on_event)
        for k in self.KINDS:
            self.listener.register(k)

    def _on_event(self, event):
        self.count += 1
        src = event.source
        if src is not None:
            _safe(src.get_name)
            _safe(src.get_role_name)
            _safe(src.get_state_set)


def read_forever(name):
    """A second client, kept for a whole run: reads every window of each
    process of that name again and again, and follows its events, until the
    process that started it ends."""
    parent = os.getppid()
    # It reads without a pause: on a machine busy with other work (the
    # builds ./test.sh runs beside the outside tests) it takes what they
    # leave, and the program it reads serves it as fast as it asks.
    os.nice(19)
    listener = Listener()
    ctx = GLib.MainContext.default()
    while os.getppid() == parent:
        app = find_app(name, timeout=5)
        if app is not None:
            try:
                n = read_all(app, limit=8000)
                if os.environ.get("A11Y_VERBOSE"):
                    print("read %d objects, %d events" % (n, listener.count), file=sys.stderr, flush=True)
            except Exception:
                pass
        while ctx.pending():
            ctx.iteration(False)
        listener.count = 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "read-forever":
        read_forever(sys.argv[2])
