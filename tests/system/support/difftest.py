"""One tuning, one show: the random tunings of the differential test, and the doors they go
through. Tunings are generated at random from a seed (every key name, the control words
HIDE, SHOW, REPEAT and EXIT, waits, image-size and quality keys, now and then a word that
names no key) at odd sizes; case I of seed S is the same tuning on every machine, so that a
disagreement can be replayed. Plain Python (no pytest).
"""

import random
import subprocess

# Every press name with the release name of the same key (the control words HIDE, SHOW,
# REPEAT and EXIT are the releases of Home, End, Backspace and Break).
PAIRS = dict([(chr(c), chr(c).upper()) for c in range(ord("a"), ord("z") + 1)] +
             [("n%d" % d, "N%d" % d) for d in range(10)] + [("f%d" % d, "F%d" % d) for d in range(1, 13)] +
             [("backsp", "REPEAT"), ("tab", "Tb"), ("enter", "En"), ("sh", "Sh"), ("break", "EXIT"),
              ("esc", "Esc"), ("space", "Sp"), ("pu", "Pu"), ("pd", "Pd"), ("end", "SHOW"), ("home", "HIDE"),
              ("cl", "CL"), ("cu", "CU"), ("cr", "CR"), ("cd", "CD"), ("ins", "In"), ("del", "Dl"),
              ("pl", "Pl"), ("mn", "Mn"), ("colon", "Cn"), ("lcorner", "Lc"), ("rcorner", "Rc"),
              ("slash", "Sl"), ("lbracket", "Lb"), ("bslash", "BSl"), ("rbracket", "Rb"), ("quote", "Qo")])
PRESS_NAMES = sorted(PAIRS)
RELEASE_NAMES = sorted(set(PAIRS.values()) - {"REPEAT", "EXIT", "SHOW", "HIDE"}) + ["Ct", "At"]
CONTROL_WORDS = ["HIDE", "SHOW", "REPEAT", "EXIT"]
# Image size (F5..F9) and render quality (5, 6): pressed and released as a pair.
SIZE_AND_QUALITY = [("f5", "F5"), ("f6", "F6"), ("f7", "F7"), ("f8", "F8"), ("f9", "F9"),
                    ("n5", "N5"), ("n6", "N6")]
# Words the player skips at the cost of a frame, as a hand-written tuning may hold them.
NO_KEY_WORDS = ["\\", "Enter", "zz", "0", "0.4", "nameIS", "Q0"]

SEPARATORS = [("spaces", "", " "), ("LF", "", "\n"), ("CRLF", "", "\r\n"), ("tabs", "", "\t"),
              ("BOM+LF", "\ufeff", "\n")]


def make_case(rng):
    """A tuning as a list of words, with a picture size and a frame count."""
    words = ["randomSEED", str(rng.randrange(0, 65536))]
    for _ in range(rng.randrange(2, 24)):
        roll = rng.random()
        if roll < 0.25:
            words.append(str(rng.randrange(1, 25)))
        elif roll < 0.45:
            words.extend(rng.choice(SIZE_AND_QUALITY))
        elif roll < 0.60:
            press = rng.choice(PRESS_NAMES)
            release = PAIRS[press]
            if release in CONTROL_WORDS:
                release = "Sp"  # a control word stays rare: it has its own share below
            words.extend([press, str(rng.randrange(1, 6)), release])
        elif roll < 0.80:
            words.append(rng.choice(PRESS_NAMES))
        elif roll < 0.93:
            words.append(rng.choice(RELEASE_NAMES))
        elif roll < 0.97:
            words.append(rng.choice(CONTROL_WORDS))
        else:
            words.append(rng.choice(NO_KEY_WORDS))
    width = rng.randrange(17, 212) | 1
    height = rng.randrange(17, 158) | 1
    frames = rng.randrange(8, 90)
    return words, width, height, frames


def tuning_text(words, separator_index):
    _, mark, sep = SEPARATORS[separator_index]
    return mark + sep.join(words) + (sep if separator_index % 2 else "")



def case(seed, index):
    """Case `index` of `seed`: {"index", "words", "size", "frames"}."""
    words, width, height, frames = make_case(random.Random("%d/%d" % (seed, index)))
    return {"index": index, "words": words, "size": "%dx%d" % (width, height), "frames": frames}


def write_tuning(folder, case, separator_index):
    """The case's tuning in a file of `folder` with the words separated the given way: UTF-8
    after a byte-order mark, else Latin-1 (one byte a character, as the page reads it)."""
    path = folder / ("case%d-%d.txt" % (case["index"], separator_index))
    text = tuning_text(case["words"], separator_index)
    path.write_bytes(text.encode("utf-8" if separator_index == 4 else "latin-1"))
    return path


def linux_doors(case):
    """(door name, render threads, copied surfaces, separator index) of every Linux door but
    the plain one (1 thread, direct, spaces); the separators taken in turn from the case's
    number, so that every separator meets every door over a few cases."""
    doors, variant = [], 0
    for threads in (1, 2, 3):
        for copied in (False, True):
            if threads == 1 and not copied:
                continue
            separator = (case["index"] + variant) % len(SEPARATORS)
            variant += 1
            name = "%d threads, %s, %s" % (threads, "copied" if copied else "direct", SEPARATORS[separator][0])
            doors.append((name, threads, copied, separator))
    return doors


def checksum(cmd, env=None, cwd=None, timeout=120):
    """(the checksum a run printed last, or None; the reason when None)"""
    try:
        done = subprocess.run([str(a) for a in cmd], env=env, cwd=cwd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "did not end within %d s (a hang)" % timeout
    out = done.stdout.decode("latin-1").strip().splitlines()
    if done.returncode != 0 or not out:
        return None, "exit code %d: %s" % (done.returncode, done.stderr.decode("latin-1").strip()[-300:])
    return out[-1].strip(), ""


def describe(seed, case):
    """The case as a failure names it, with the command that replays it."""
    return ("seed %d case %d (%s, %d frames); tuning: %s\nreplay: tools/difftest --seed %d --case %d"
            % (seed, case["index"], case["size"], case["frames"], " ".join(case["words"]), seed, case["index"]))
