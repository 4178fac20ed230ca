#!/usr/bin/python3
"""Draws the ready-made avatars and synthesises the default sound schema of
the shared data folder. The results are checked in; run it again only to
change them: /usr/bin/python3 scripts/make-shared-media.py (Debian's python3-pil)."""
import math
import struct
import wave
from pathlib import Path

from PIL import Image, ImageDraw

SHARE = Path(__file__).resolve().parent.parent / "share" / "zyl"
AVATARS = SHARE / "images" / "avatars"
SOUNDS = SHARE / "sounds" / "Default"
SIZE = 96

# Background and figure colours, and which figure each avatar draws.
AVATAR_TABLE = [
    ("sun", (255, 214, 102), (240, 130, 40)),
    ("sea", (120, 190, 235), (30, 90, 160)),
    ("leaf", (190, 230, 160), (60, 140, 60)),
    ("cat", (240, 220, 200), (90, 70, 60)),
    ("star", (70, 60, 120), (250, 230, 120)),
    ("smile", (250, 200, 210), (200, 50, 90)),
]


def draw_figure(draw, figure, colour):
    c = SIZE // 2
    if figure == "sun":
        draw.ellipse((c - 22, c - 22, c + 22, c + 22), fill=colour)
        for step in range(12):
            angle = step * math.pi / 6
            draw.line((c + 28 * math.cos(angle), c + 28 * math.sin(angle),
                       c + 40 * math.cos(angle), c + 40 * math.sin(angle)), fill=colour, width=4)
    elif figure == "sea":
        for row in range(3):
            y = 30 + row * 18
            points = [(x, y + 6 * math.sin(x / 8.0 + row)) for x in range(0, SIZE + 1, 4)]
            draw.line(points, fill=colour, width=5)
    elif figure == "leaf":
        draw.ellipse((18, 28, 78, 68), fill=colour)
        draw.line((14, 80, 80, 20), fill=(255, 255, 255), width=3)
    elif figure == "cat":
        draw.ellipse((20, 30, 76, 82), fill=colour)
        draw.polygon([(22, 44), (28, 14), (44, 34)], fill=colour)
        draw.polygon([(74, 44), (68, 14), (52, 34)], fill=colour)
        for x in (38, 58):
            draw.ellipse((x - 5, 48, x + 5, 58), fill=(250, 220, 90))
    elif figure == "star":
        points = []
        for step in range(10):
            radius = 38 if step % 2 == 0 else 16
            angle = -math.pi / 2 + step * math.pi / 5
            points.append((c + radius * math.cos(angle), c + radius * math.sin(angle)))
        draw.polygon(points, fill=colour)
    elif figure == "smile":
        draw.ellipse((14, 14, 82, 82), outline=colour, width=5)
        draw.ellipse((32, 34, 40, 42), fill=colour)
        draw.ellipse((56, 34, 64, 42), fill=colour)
        draw.arc((30, 36, 66, 68), 20, 160, fill=colour, width=5)


def make_avatars():
    AVATARS.mkdir(parents=True, exist_ok=True)
    for index, (figure, background, colour) in enumerate(AVATAR_TABLE, start=1):
        picture = Image.new("RGB", (SIZE, SIZE), background)
        draw_figure(ImageDraw.Draw(picture), figure, colour)
        # The collection lists JPEG and GIF files: one of each kind is kept.
        if index % 2:
            picture.save(AVATARS / f"{index:02d}-{figure}.jpg", quality=90)
        else:
            picture.convert("P", palette=Image.ADAPTIVE).save(AVATARS / f"{index:02d}-{figure}.gif")


RATE = 22050
# Each event: its notes as (frequency in Hz, length in seconds).
SOUND_TABLE = {
    "connect": [(523.25, 0.09), (659.25, 0.09), (783.99, 0.16)],
    "disconnect": [(783.99, 0.09), (659.25, 0.09), (523.25, 0.16)],
    "newmessage": [(880.0, 0.08), (1174.66, 0.14)],
}


def note(frequency, length):
    count = int(RATE * length)
    for n in range(count):
        # A short fade in and out keeps the notes from clicking.
        envelope = min(1.0, n / (RATE * 0.01), (count - n) / (RATE * 0.03))
        yield int(12000 * envelope * math.sin(2 * math.pi * frequency * n / RATE))


def make_sounds():
    SOUNDS.mkdir(parents=True, exist_ok=True)
    for event, notes in SOUND_TABLE.items():
        with wave.open(str(SOUNDS / f"{event}.wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            samples = [s for frequency, length in notes for s in note(frequency, length)]
            out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


if __name__ == "__main__":
    make_avatars()
    make_sounds()
