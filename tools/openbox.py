"""The tests' desktop (the monkey, Play.desktop): openbox with the installed openbox's own
configuration, less the bindings that start programs outside the test, where random input would
reach them (Debian's: the keys Print, Alt+Print and Super+E run scrot and kfmclient, and one that
is missing brings up a dialog that takes the focus; the right button on the root window shows the
root menu, whose entries start a terminal or a browser and end openbox). What openbox writes (its
log, its cache) goes into the test's scratch directory, not the user's home."""
import os
import xml.etree.ElementTree as ET

SYSTEM_RC = "/etc/xdg/openbox/rc.xml"
NS = "{http://openbox.org/3.4/rc}"


def starts_programs(binding):
    """Whether a key or mouse binding runs a command or shows the root menu."""
    for action in binding.iter(NS + "action"):
        name = action.get("name", "").lower()
        if name == "execute" or (name == "showmenu" and
                                 (action.findtext(NS + "menu") or "").strip() == "root-menu"):
            return True
    return False


def command(scratch, env, rc=SYSTEM_RC):
    """The command line and environment that start openbox on env's display with the tests'
    configuration, written into the scratch directory given, which also takes openbox's files.
    Raises ValueError with the reason when the configuration cannot be read."""
    ET.register_namespace("", NS[1:-1])
    try:
        tree = ET.parse(rc)
    except (OSError, ET.ParseError) as error:
        raise ValueError("openbox's configuration %s could not be read: %s" % (rc, error))
    for parent in list(tree.iter()):
        for binding in [b for b in parent if b.tag in (NS + "keybind", NS + "mousebind")]:
            if starts_programs(binding):
                parent.remove(binding)
    home = os.path.join(scratch, "openbox")
    os.makedirs(home, exist_ok=True)
    path = os.path.join(home, "rc.xml")
    tree.write(path, encoding="UTF-8", xml_declaration=True)
    return (["openbox", "--sm-disable", "--config-file", path],
            dict(env, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                 XDG_CONFIG_HOME=os.path.join(home, "config"),
                 XDG_DATA_HOME=os.path.join(home, "data")))
