"""One set of picture measures, with Pillow in the test process (no image tool started).

Every measure takes a PIL image or a path. Thresholds are the checks' own business; these
only measure.
"""

import math

from PIL import Image, ImageChops, ImageStat


def load(picture):
    if isinstance(picture, Image.Image):
        return picture.convert("RGB")
    with Image.open(picture) as image:
        return image.convert("RGB")


def crop(picture, box):
    """box is (left, top, width, height), as X geometry says it."""
    left, top, width, height = box
    return load(picture).crop((left, top, left + width, top + height))


def colours(picture):
    """The number of distinct colours."""
    image = load(picture)
    return len(image.getcolors(maxcolors=image.width * image.height + 1))


def brightest(picture):
    """The brightest channel value of any pixel, 0 to 255."""
    return max(high for _, high in load(picture).getextrema())


def is_black(picture):
    return brightest(picture) == 0


def lit(picture, least_colours=1000):
    """The show's cloud, not a flat colour or a desktop's gradient: a gradient has a few
    hundred colours, the cloud thousands on any output of a few hundred pixels each way."""
    return colours(picture) >= least_colours


def _count(mask):
    """Pixels set in a mode "L" image holding 0 or 255."""
    return mask.histogram()[255]


def _channels(picture):
    return load(picture).split()


def lit_share(picture, level=16):
    """The share of pixels, 0 to 1, with some channel above `level`."""
    image = load(picture)
    r, g, b = image.split()
    brightest_channel = ImageChops.lighter(ImageChops.lighter(r, g), b)
    return _count(brightest_channel.point(lambda v: 255 if v > level else 0)) / (image.width * image.height)


def pixels_of(picture, colour):
    """How many pixels are exactly `colour` ((r, g, b) or "#rrggbb")."""
    if isinstance(colour, str):
        colour = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    image = load(picture)
    # A table as large as the picture has pixels: Pillow sizes its table by maxcolors, and
    # one of 2^25 costs fifty times the count itself.
    counts = {rgb: n for n, rgb in image.getcolors(maxcolors=image.width * image.height + 1)}
    return counts.get(tuple(colour), 0)


def alike(a, b):
    """How many pixels are the same in both (pictures of one size)."""
    first, second = load(a), load(b)
    if first.size != second.size:
        raise AssertionError(f"pictures of different sizes: {first.size} and {second.size}")
    r, g, bl = ImageChops.difference(first, second).split()
    differs = ImageChops.lighter(ImageChops.lighter(r, g), bl).point(lambda v: 255 if v else 0)
    return first.width * first.height - _count(differs)


def motion(a, b):
    """The share of pixels, 0 to 1, that differ between two pictures of one size."""
    first = load(a)
    return 1.0 - alike(first, b) / (first.width * first.height)


def region_difference(a, b, box):
    """The share of pixels that differ inside box (left, top, width, height)."""
    return motion(crop(a, box), crop(b, box))


def label_text(picture, rows=40):
    """Bright grey pixels in the lowest `rows` rows: the labels' text there, the start
    notice and the frame-rate meter (the cloud is coloured: a bare show has a few dozen
    at most, the notice and the meter about 750)."""
    image = load(picture)
    strip = image.crop((0, max(0, image.height - rows), image.width, image.height))
    r, g, b = strip.split()
    grey_rg = ImageChops.difference(r, g).point(lambda v: 255 if v <= 5 else 0)
    grey_gb = ImageChops.difference(g, b).point(lambda v: 255 if v <= 5 else 0)
    bright = r.point(lambda v: 255 if v >= 115 else 0)
    return _count(ImageChops.darker(ImageChops.darker(grey_rg, grey_gb), bright))


def one_colour_blocks(picture, size=2):
    """The share, 0 to 1, of the whole size x size squares (counted from the top left corner)
    whose pixels are all one colour: 1 for a picture drawn at 1/size of its resolution and
    scaled up, less for one drawn at full resolution (its edges and gradients)."""
    image = load(picture)
    across, down = image.width // size, image.height // size
    if across == 0 or down == 0:
        raise AssertionError(f"a picture of {image.size} holds no {size} x {size} square")
    data, stride, step = image.tobytes(), 3 * image.width, 3 * size
    same = 0
    for by in range(down):
        rows = [data[(by * size + dy) * stride:(by * size + dy + 1) * stride] for dy in range(size)]
        for x in range(0, across * step, step):
            first = rows[0][x:x + 3]
            if all(row[x:x + step] == first * size for row in rows):
                same += 1
    return same / (across * down)


def luma_share(picture, level=0.03):
    """The share of pixels, 0 to 1, whose grey level is above `level` (0 to 1 of white)."""
    grey = load(picture).convert("L")
    return _count(grey.point(lambda v: 255 if v > level * 255 else 0)) / (grey.width * grey.height)


def rmse(a, b):
    """The root mean square difference of two pictures of one size, 0 (same) to 1, over
    every channel of every pixel."""
    first, second = load(a), load(b)
    if first.size != second.size:
        raise AssertionError(f"pictures of different sizes: {first.size} and {second.size}")
    squares = ImageStat.Stat(ImageChops.difference(first, second)).sum2
    return math.sqrt(sum(squares) / (3 * first.width * first.height)) / 255
