#!/usr/bin/python3
"""Stand-ins for the desktop services the platform layer talks to, on a private bus.

    fake_desktop_services.py ADDRESS SERVICE [IDLE_MILLISECONDS]

SERVICE is logind, mutter, screensaver, gnome-screensaver, filemanager or notifications. Prints "ready" once the service's name
is owned. Tests steer and inspect it through the org.tessary.Test interface on the same object.
"""
import os
import select
import sys

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

TEST = "org.tessary.Test"


class Session(dbus.service.Object):
    """The caller's session: Lock and Unlock signals, and LockedHint changes."""
    INTERFACE = "org.freedesktop.login1.Session"
    PATH = "/org/freedesktop/login1/session/_31"

    def __init__(self, bus):
        super().__init__(bus, self.PATH)

    @dbus.service.signal(INTERFACE)
    def Lock(self):
        pass

    @dbus.service.signal(INTERFACE)
    def Unlock(self):
        pass

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Logind(dbus.service.Object):
    MANAGER = "org.freedesktop.login1.Manager"

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.calls = []
        self.readers = []
        self.session = Session(bus)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        if session_id != "auto":
            raise dbus.exceptions.DBusException("no such session", name="org.freedesktop.login1.NoSuchSession")
        return dbus.ObjectPath(Session.PATH)

    @dbus.service.method(TEST)
    def EmitLock(self):
        self.session.Lock()

    @dbus.service.method(TEST)
    def EmitUnlock(self):
        self.session.Unlock()

    @dbus.service.method(TEST, in_signature="b")
    def SetLockedHint(self, locked):
        self.session.PropertiesChanged(Session.INTERFACE, {"LockedHint": dbus.Boolean(locked)}, [])

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        self.calls.append((what, who, why, mode))
        reader, writer = os.pipe()
        self.readers.append(reader)
        handed = dbus.types.UnixFd(writer)  # takes its own copy
        os.close(writer)
        return handed

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass

    @dbus.service.method(TEST, in_signature="b")
    def EmitPrepareForSleep(self, start):
        self.PrepareForSleep(start)

    @dbus.service.method(TEST, out_signature="a(ssss)")
    def InhibitCalls(self):
        return self.calls

    @dbus.service.method(TEST, out_signature="u")
    def HeldInhibitors(self):
        """Inhibitors whose descriptor some process still holds open."""
        poller = select.poll()
        for reader in self.readers:
            poller.register(reader, select.POLLHUP)
        closed = {fd for fd, events in poller.poll(0) if events & select.POLLHUP}
        return len([reader for reader in self.readers if reader not in closed])


class IdleMonitor(dbus.service.Object):
    def __init__(self, bus, milliseconds):
        super().__init__(bus, "/org/gnome/Mutter/IdleMonitor/Core")
        self.milliseconds = milliseconds

    @dbus.service.method("org.gnome.Mutter.IdleMonitor", out_signature="t")
    def GetIdletime(self):
        return self.milliseconds


def screen_saver(interface):
    """A screen saver object reporting ActiveChanged on its interface, steered by the test."""

    class Saver(dbus.service.Object):
        @dbus.service.signal(interface, signature="b")
        def ActiveChanged(self, active):
            pass

        @dbus.service.method(TEST, in_signature="b")
        def EmitActiveChanged(self, active):
            self.ActiveChanged(active)

    return Saver


class ScreenSaver(screen_saver("org.freedesktop.ScreenSaver")):
    def __init__(self, bus, milliseconds):
        super().__init__(bus, "/ScreenSaver")
        self.milliseconds = milliseconds

    @dbus.service.method("org.freedesktop.ScreenSaver", out_signature="u")
    def GetSessionIdleTime(self):
        return self.milliseconds


class GnomeScreenSaver(screen_saver("org.gnome.ScreenSaver")):
    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/ScreenSaver")


class FileManager(dbus.service.Object):
    INTERFACE = "org.freedesktop.FileManager1"

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.calls = []

    @dbus.service.method(INTERFACE, in_signature="ass")
    def ShowFolders(self, uris, startup_id):
        self.calls.append(("ShowFolders", list(uris)))

    @dbus.service.method(INTERFACE, in_signature="ass")
    def ShowItems(self, uris, startup_id):
        self.calls.append(("ShowItems", list(uris)))

    @dbus.service.method(TEST, out_signature="a(sas)")
    def Calls(self):
        return self.calls


class Notifications(dbus.service.Object):
    INTERFACE = "org.freedesktop.Notifications"

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.calls = []

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.calls.append((app_name, replaces_id, app_icon, summary, body, list(actions),
                           str(hints.get("desktop-entry", "")), timeout))
        return len(self.calls)

    @dbus.service.signal(INTERFACE, signature="us")
    def ActionInvoked(self, id, action_key):
        pass

    @dbus.service.signal(INTERFACE, signature="uu")
    def NotificationClosed(self, id, reason):
        pass

    @dbus.service.method(TEST, in_signature="us")
    def EmitActionInvoked(self, id, action_key):
        self.ActionInvoked(id, action_key)

    @dbus.service.method(TEST, in_signature="uu")
    def EmitClosed(self, id, reason):
        self.NotificationClosed(id, reason)

    @dbus.service.method(TEST, out_signature="a(susssassi)")
    def Calls(self):
        return self.calls


def main():
    address, service = sys.argv[1], sys.argv[2]
    milliseconds = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    services = {
        "logind": ("org.freedesktop.login1", lambda: Logind(bus)),
        "mutter": ("org.gnome.Mutter.IdleMonitor", lambda: IdleMonitor(bus, milliseconds)),
        "screensaver": ("org.freedesktop.ScreenSaver", lambda: ScreenSaver(bus, milliseconds)),
        "gnome-screensaver": ("org.gnome.ScreenSaver", lambda: GnomeScreenSaver(bus)),
        "filemanager": ("org.freedesktop.FileManager1", lambda: FileManager(bus)),
        "notifications": ("org.freedesktop.Notifications", lambda: Notifications(bus)),
    }
    name, make = services[service]
    served = make()
    owned = dbus.service.BusName(name, bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    bus.add_signal_receiver(loop.quit, signal_name="Disconnected")
    loop.run()
    del served, owned


if __name__ == "__main__":
    main()
