"""The GUI description: styles, the nine panels and their widgets, laid out
for an 800 x 600 window below a logo of LOGO_H pixels."""

from .xmlout import E

SCREEN_W, SCREEN_H = 800, 600
LOGO_W, LOGO_H = 620, 132
BAND_H = SCREEN_H - LOGO_H - 10  # the panels under the logo are centred in this

BTN_H = 34
STRIDE = 46
WIDE = 280        # menu buttons and checkboxes
CTRL_BTN_W, CTRL_BTN_H, CTRL_STRIDE = 170, 30, 40

T = "evaluatorGui."
# The name field's maximum: seven of the widest letter (W, 21 px) end short of a six-digit
# score, the widest the tables' rows are laid out for, in the high-score tables' name column.
NAME_LENGTH = 7

AMBER = "FFC24DFF"
TEXT = "C8DAF0FF"
BRIGHT = "FFF2C0FF"
DIM = "7F9CC0FF"
KEYS = "8FE3FFFF"
WHITE = "FFFFFFFF"


def font(name, family, size, h, color, v="center"):
    return E("SimpleFontStyle", name=name, horizontal=h, vertical=v, color=color, family=family, size=size)


def styles():
    s = []
    # rectangles drawn from nine pieces around the widget's rectangle
    def textured(name, prefix, center=None, center_mode=None):
        a = dict(name=name, stretch="stretch")
        if center_mode:
            a["stretchCenter"] = center_mode
        a["color"] = "FFFFFFFF"
        for p in ("upperLeft", "upper", "upperRight", "left", "right", "lowerLeft", "lower", "lowerRight"):
            a[p] = prefix + "_" + p
        a["center"] = center if center else prefix + "_center"
        return E("TexturedRectStyle", a)

    s.append(textured("rsPanel", "panel"))
    for st in ("up", "down", "upHot", "downHot"):
        s.append(textured("rsButton_" + st, "button_" + st))
    s.append(textured("rsFieldRed", "field_red"))
    s.append(textured("rsFieldBlue", "field_blue"))
    s.append(textured("rsGroove", "groove"))
    for checked in ("off", "on"):
        for st in ("up", "down", "upHot", "downHot"):
            s.append(textured("rsCheck_%s_%s" % (checked, st), "button_" + st, "check_%s_%s" % (checked, st), "single"))

    s += [
        font("fsTitle", "Standard", 33, "center", AMBER),
        font("fsButton", "Standard", 33, "center", TEXT),
        font("fsButtonHot", "Standard", 33, "center", BRIGHT),
        font("fsField", "Standard", 33, "left", WHITE),
        font("fsBig", "Standard", 33, "center", "FFD060FF"),
        font("fsText", "Small", 20, "center", TEXT),
        font("fsTextLeft", "Small", 20, "left", TEXT),
        font("fsDim", "Small", 20, "center", DIM),
        font("fsDimLeft", "Small", 20, "left", DIM),
        font("fsKeys", "Small", 20, "left", KEYS),
        font("fsValue", "Small", 20, "center", WHITE),
        font("fsValueHot", "Small", 20, "center", BRIGHT),
    ]

    def label(name, rect=None, fnt=None):
        return E("LabelStyle", name=name, rect=rect, font=fnt)

    s += [
        label("lsTitle", fnt="fsTitle"),
        label("lsBig", fnt="fsBig"),
        label("lsText", fnt="fsText"),
        label("lsTextLeft", fnt="fsTextLeft"),
        label("lsDim", fnt="fsDim"),
        label("lsDimLeft", fnt="fsDimLeft"),
        label("lsKeys", fnt="fsKeys"),
        label("lsValue", fnt="fsValue"),
        label("lsTextfieldRed", "rsFieldRed", "fsField"),
        label("lsTextfieldBlue", "rsFieldBlue", "fsField"),
    ]
    for st in ("up", "down", "upHot", "downHot"):
        hot = st.endswith("Hot")
        s.append(label("lsButton_" + st, "rsButton_" + st, "fsButtonHot" if hot else "fsButton"))
        s.append(label("lsHandle_" + st, "rsButton_" + st, "fsValueHot" if hot else "fsValue"))
        for checked in ("off", "on"):
            s.append(label("lsCheck_%s_%s" % (checked, st), "rsCheck_%s_%s" % (checked, st),
                           "fsButtonHot" if hot else "fsButton"))

    def button_style(name, prefix):
        return E("ButtonStyle", name=name, up=prefix + "up", down=prefix + "down", upHot=prefix + "upHot",
                 downHot=prefix + "downHot")

    s += [
        button_style("bsButton", "lsButton_"),
        button_style("bsHandle", "lsHandle_"),
        button_style("bsCheckOff", "lsCheck_off_"),
        button_style("bsCheckOn", "lsCheck_on_"),
        E("CheckboxStyle", name="csCheckbox", checked="bsCheckOn", unchecked="bsCheckOff"),
    ]
    return s


# -- widgets ---------------------------------------------------------------

def button(name, caption, trigger, x, y, w=WIDE, h=BTN_H, **kw):
    return E("Button", dict(name=name, caption=caption, style="bsButton", trigger=T + trigger, x=x, y=y, width=w,
                            height=h), **kw)


def checkbox(name, caption, trigger, x, y, w=WIDE, h=BTN_H, **kw):
    return E("Checkbox", dict(name=name, caption=caption, style="csCheckbox", trigger=T + trigger, x=x, y=y, width=w,
                              height=h), **kw)


def label(name, caption, style, x, y, w, h, **kw):
    return E("Label", dict(name=name, caption=caption, style=style, x=x, y=y, width=w, height=h), **kw)


def pane(name, w, h, band, children):
    """A hidden panel, placed where the game centres it at 800 x 600."""
    area_h = BAND_H if band else SCREEN_H
    x = (SCREEN_W - w) // 2
    y = (area_h - h) // 2
    return E("Pane", dict(name=name, style="rsPanel", x=x, y=y, width=w, height=h, visible=False), children)


def column(w, top_items, margin=16, header=None):
    """Stacks full-width buttons from the top; returns (height, children).
    top_items: list of element builders taking (x, y, w)."""
    kids = []
    n = len(top_items)
    head_h = 0
    if header:
        head_h = 30 + 10
    h = margin + head_h + (n - 1) * STRIDE + BTN_H + margin
    y = h - margin
    if header:
        kids.append(label(header[0], header[1], "lsTitle", 10, y - 30, w - 20, 30))
        y -= head_h
    for i, make in enumerate(top_items):
        y_i = y - BTN_H - i * STRIDE
        kids.append(make((w - WIDE) // 2, y_i, i))
    return h, kids


def main_menu():
    w = WIDE + 40
    items = [
        ("btnSinglePlayerA", "Single Player A", "startGameA"),
        ("btnSinglePlayerB", "Single Player B", "startGameB"),
        ("btnMultiplayer", "Multiplayer", "startMultiplayer"),
        ("btnSettings", "Settings", "settings"),
        ("btnCredits", "Credits", "credits"),
        ("btnQuit", "Quit", "back"),
    ]
    h, kids = column(w, [lambda x, y, i, it=it: button(it[0], it[1], it[2], x, y, gridX=0, gridY=i) for it in items],
                     margin=18)
    return pane("pMainMenu", w, h, True, kids)


def settings():
    w = WIDE + 40
    items = [
        lambda x, y, i: button("btnControlsSinglePlayer", "Single Player Controls", "controlsSingle", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnControlsMultiplayer1", "Player 1 Controls", "controlsMulti1", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnControlsMultiplayer2", "Player 2 Controls", "controlsMulti2", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnSoundSettings", "Sound", "soundSettings", x, y, gridX=0, gridY=i),
        lambda x, y, i: checkbox("cbFullscreen", "Full Screen", "fullscreen", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnSettingsDone", "Done", "back", x, y, gridX=0, gridY=i),
    ]
    h, kids = column(w, items, header=("lSettingsHeader", "Settings"))
    return pane("pSettings", w, h, True, kids)


def in_game():
    w = WIDE + 40
    items = [
        lambda x, y, i: button("btnContinue", "Continue", "back", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnInGameSoundSettings", "Sound", "soundSettings", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnInGameControlsSinglePlayer", "Single Player Controls", "controlsSingle", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnInGameControlsMultiplayer1", "Player 1 Controls", "controlsMulti1", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnInGameControlsMultiplayer2", "Player 2 Controls", "controlsMulti2", x, y, gridX=0, gridY=i),
        lambda x, y, i: checkbox("cbInGameFullscreen", "Full Screen", "fullscreen", x, y, gridX=0, gridY=i),
        lambda x, y, i: button("btnAbortGame", "Abort Game", "abortGame", x, y, gridX=0, gridY=i),
    ]
    h, kids = column(w, items, header=("lInGameHeader", "Paused"))
    return pane("pInGame", w, h, False, kids)


CREDITS = [
    ("lCreditsLine1", "An arcade space shooter for one or two players.", "lsText"),
    ("lCreditsLine2", "Engine, game, pictures, sounds and music:", "lsText"),
    ("lCreditsLine3", "the Quellon developers, everything made by code.", "lsText"),
    ("lCreditsLine4", "Text: DejaVu Sans Condensed Bold (free licence).", "lsDim"),
    ("lCreditsLine5", "", "lsText"),
    ("lCreditsLine6", "Arrow keys steer, Space fires,", "lsText"),
    ("lCreditsLine7", "X raises the shield, C warps time.", "lsText"),
    ("lCreditsLine8", "P or Esc pauses a game.", "lsText"),
]


def credits():
    w, m = 500, 16
    line = 21
    h = m + 30 + 22 + 10 + len(CREDITS) * line + m
    y = h - m
    kids = [label("lCreditsTitle", "Quellon", "lsTitle", 10, y - 30, w - 20, 30)]
    y -= 30
    kids.append(label("lHeaderVersion", "", "lsDim", 10, y - 22, w - 20, 22))
    y -= 22 + 10
    for name, text, st in CREDITS:
        kids.append(label(name, text, st, 10, y - line, w - 20, line))
        y -= line
    return pane("pCredits", w, h, True, kids)


def slider(name, trigger, x, y, w, value, gy):
    return E("Slider_int", dict(name=name, x=x, y=y, width=w, height=28, gridX=0, gridY=gy, gridWidth=2,
                                barStyle="rsGroove", handleStyle="bsHandle", orientation="horizontal", size=0.22,
                                min=0, max=100, stepSmall=5, stepLarge=20, value=value, trigger=T + trigger))


def sound():
    w, m = 520, 16
    h = m + 30 + 14 + 2 * 44 + 10 + BTN_H + m
    y = h - m
    kids = [label("lSoundHeader", "Sound", "lsTitle", 10, y - 30, w - 20, 30)]
    y -= 30 + 14
    for i, (nm, txt, trig, val) in enumerate((("Sounds", "Effects", "volumeSounds", 70),
                                              ("Music", "Music", "volumeMusic", 100))):
        ry = y - 30 - i * 44
        kids.append(label("lVolume%sText" % nm, txt, "lsTextLeft", 24, ry, 90, 30))
        kids.append(slider("sVolume%s" % nm, trig, 118, ry + 1, 300, val, i))
        kids.append(label("lVolume%sValue" % nm, str(val), "lsValue", 428, ry, 70, 30))
    bw = 180
    kids.append(button("btnSoundSettingsOk", "OK", "confirm", w // 2 - bw - 14, m, bw, gridX=0, gridY=2))
    kids.append(button("btnSoundSettingsCancel", "Cancel", "back", w // 2 + 14, m, bw, gridX=1, gridY=2))
    return pane("pSoundSettings", w, h, True, kids)


def quit_panel():
    w, m = 320, 16
    h = m + 30 + 16 + BTN_H + m
    kids = [label("lQuitText", "Quit Quellon?", "lsTitle", 10, h - m - 30, w - 20, 30)]
    bw = 120
    kids.append(button("btnQuitYes", "Yes", "confirm", w // 2 - bw - 14, m, bw, gridX=0, gridY=0))
    kids.append(button("btnQuitNo", "No", "back", w // 2 + 14, m, bw, gridX=1, gridY=0))
    return pane("pQuit", w, h, True, kids)


CONTROL_ROWS = [
    ("Left", "getKeyLeft", "labelControlsLeft", "labelControlsLeftJoy"),
    ("Right", "getKeyRight", "labelControlsRight", "labelControlsRightJoy"),
    ("Up", "getKeyUp", "labelControlsUp", "labelControlsUpJoy"),
    ("Down", "getKeyDown", "labelControlsDown", "labelControlsDownJoy"),
    ("Fire", "getKeyFire", "labelControlsFire", "labelControlsFireJoy"),
    ("Shield", "getKeyShield", "labelControlsShield", "labelControlsShieldJoy"),
    ("Time Warp", "getKeyTimeWarp", "labelControlsTimeWarp", "labelControlsTimeWarpJoy"),
    ("Pause", "getKeyPause", None, "labelControlsPauseJoy"),
]


def controls():
    w, m = 720, 16
    n = len(CONTROL_ROWS)
    h = m + 30 + 8 + 22 + 8 + n * CTRL_STRIDE + 4 + 22 + 10 + BTN_H + m
    y = h - m
    kids = [label("labelControlsHeader", "Controls", "lsTitle", 10, y - 30, w - 20, 30)]
    y -= 30 + 8
    bx, kx, jx = 28, 232, 470
    kids.append(label("lControlsColAction", "Action", "lsDim", bx, y - 22, CTRL_BTN_W, 22))
    kids.append(label("lControlsColKeys", "Keys", "lsDimLeft", kx, y - 22, 220, 22))
    kids.append(label("lControlsColJoy", "Joystick", "lsDimLeft", jx, y - 22, 230, 22))
    y -= 22 + 8
    for i, (cap, trig, klabel, jlabel) in enumerate(CONTROL_ROWS):
        ry = y - CTRL_BTN_H - i * CTRL_STRIDE
        kids.append(button("btnControls" + cap.replace(" ", ""), cap, trig, bx, ry, CTRL_BTN_W, CTRL_BTN_H,
                           gridX=0, gridY=i, gridWidth=2))
        if klabel:
            kids.append(label(klabel, "", "lsKeys", kx, ry, 228, CTRL_BTN_H))
        else:
            kids.append(label("lControlsPauseKeys", "(joystick only)", "lsDimLeft", kx, ry, 228, CTRL_BTN_H))
        kids.append(label(jlabel, "", "lsKeys", jx, ry, 236, CTRL_BTN_H))
    y -= n * CTRL_STRIDE + 4
    kids.append(label("lControlsHint", "Choose an action to bind a key, joystick button or stick to it.", "lsDim",
                      10, y - 22, w - 20, 22))
    bw = 180
    kids.append(button("btnControlsOk", "OK", "confirm", w // 2 - bw - 14, m, bw, gridX=0, gridY=n))
    kids.append(button("btnControlsCancel", "Cancel", "back", w // 2 + 14, m, bw, gridX=1, gridY=n))
    # Looked up by the game but given no task there: kept hidden, disabled
    # and out of the navigation grid.
    for nm in ("btnControlsPlayer1", "btnControlsPlayer2"):
        kids.append(E("Button", dict(name=nm, caption="", style="bsButton", x=0, y=0, width=1, height=1,
                                     gridX=-1, gridY=0, visible=False, enabled=False)))
    return pane("pControls", w, h, False, kids)


def get_key():
    w, m = 500, 16
    h = m + 22 + 8 + 34 + 12 + 22 + m
    y = h - m
    kids = [
        label("lGetKeyHeader", "Press a key, joystick button or stick for", "lsText", 10, y - 22, w - 20, 22),
        label("lGetKeyHeaderAlternate", "Press a joystick button for", "lsText", 10, y - 22, w - 20, 22,
              visible=False),
        label("lGetKeyTriggerName", "", "lsBig", 10, y - 22 - 8 - 34, w - 20, 34),
        label("lGetKeyHint", "Esc keeps the binding, Backspace clears it.", "lsDim", 10, m, w - 20, 22),
    ]
    return pane("pGetKey", w, h, False, kids)


def enter_name():
    w, m = 460, 16
    h = m + 30 + 12 + 36 + 10 + 22 + m
    y = h - m
    kids = [
        label("lEnterName", "Enter your name, player 1:", "lsTitle", 10, y - 30, w - 20, 30),
        E("Textfield", dict(name="tfEnterName", caption="", style="lsTextfieldRed", triggerConfirm=T + "confirm",
                            maxLength=NAME_LENGTH, x=40, y=y - 30 - 12 - 36, width=w - 80, height=36, gridX=0, gridY=0)),
        label("lEnterNameHint", "Return enters the name.", "lsDim", 10, m, w - 20, 22),
    ]
    return pane("pEnterName", w, h, False, kids)


def description():
    g = E("gui", dict(name="gui", fonts="fonts", images="imagesGui", cursor="cursor", x=0, y=0, width=SCREEN_W,
                      height=SCREEN_H))
    g.add("styles: rectangles, fonts, labels, buttons")
    g.add(styles())
    g.add("widgets: the first is the topmost")
    # The captor covers the screen while it waits, so pointing elsewhere
    # cannot take the focus from it; disabled, it is passed over.
    g.add(E("InputCaptor", dict(name="icGetKey", x=0, y=0, width=SCREEN_W, height=SCREEN_H, enabled=False,
                                triggerKey=T + "capturedKey", triggerJoyButton=T + "capturedJoyButton",
                                triggerJoyAxis=T + "capturedJoyAxis")))
    g.add(get_key(), controls(), quit_panel(), sound(), settings(), credits(), main_menu(), in_game(), enter_name())
    return g


def walk(el, depth=0):
    yield el, depth
    for c in el.children:
        if not isinstance(c, str):
            yield from walk(c, depth + 1)
