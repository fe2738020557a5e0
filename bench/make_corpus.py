#!/usr/bin/env python3
"""Builds a reproducible corpus of tagged MP3 files for the benchmarks.

    make_corpus.py OUT_DIR COUNT [--seed N] [--cache DIR] [--seconds S]

A few short tones are encoded once with lame (CBR, VBR with a Xing header, mono, MPEG-2 at
22050 and 24000 Hz) and reused; every file gets its own ID3v2.3 tag (the seven frames the
readers keep, four frames they skip, about 1.2 KB of padding, a picture on a quarter of the
files, Latin-1 and UTF-16 text) and an ID3v1 block. The files land in nested folders
OUT_DIR/artist/album/, with a small non-MP3 file in every album folder. The same seed and
count always give the same bytes; a finished corpus is recognised by its stamp and kept. With
--seconds the tones last that long instead of 1.5 s: 15 s gives files of a few hundred KiB.
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

STAMP = ".corpus-stamp"
FORMAT_VERSION = 1

# name, sample rate, channels, lame options, share of the corpus (percent)
PAYLOADS = [
    ("cbr128", 44100, 2, ["-b", "128"], 35),
    ("vbr", 44100, 2, ["-V", "2"], 30),
    ("mono64", 44100, 1, ["-m", "m", "-b", "64"], 10),
    ("mpeg2-22k", 22050, 1, ["-m", "m", "-b", "64"], 10),
    ("mpeg2-24k-vbr", 24000, 2, ["-V", "4"], 10),
    ("cbr192", 44100, 2, ["-b", "192"], 5),
]
TONE_SECONDS = 1.5

ARTISTS = [
    "Czerwone Fale", "Mała Orkiestra Dźwięku", "Nocny Pociąg", "Café Noir", "Die Müller Band",
    "Zimowy Ogród", "Stary Port", "Blue Harbour", "Señora Luna", "AC/DC Cover Band",
    "Łódzkie Echo", "Northern Lights", "Kwartet Smyczkowy", "Jörg & Søren", "The Quiet Hours",
]
WORDS = [
    "miłość", "deszcz", "noc", "światło", "droga", "morze", "wiatr", "sen", "dom", "czas",
    "love", "rain", "night", "light", "road", "sea", "wind", "dream", "home", "time",
    "été", "cœur", "straße", "über", "niebo", "ogień", "gwiazdy", "cień",
]
GENRES = ["(17)Rock", "(13)Pop", "Jazz", "(8)", "(32)Classical", "Electronic", "(2)Country"]
V1_GENRES = [17, 13, 8, 8, 32, 52, 2, 255]


def tone(path, rate, channels, frequency, seconds):
    frames = int(rate * seconds)
    samples = bytearray()
    for i in range(frames):
        value = int(12000 * math.sin(2 * math.pi * frequency * i / rate))
        samples += struct.pack("<h", value) * channels
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


def encode_payloads(cache, seconds):
    """The audio of each payload, encoded once per cache folder and length."""
    os.makedirs(cache, exist_ok=True)
    audio = {}
    for index, (name, rate, channels, options, _) in enumerate(PAYLOADS):
        length = "" if seconds == TONE_SECONDS else "-%gs" % seconds
        target = os.path.join(cache, name + length + ".mp3")
        if not os.path.exists(target):
            with tempfile.TemporaryDirectory() as work:
                wav = os.path.join(work, "tone.wav")
                tone(wav, rate, channels, 220.0 * (index + 2), seconds)
                partial = os.path.join(work, "tone.mp3")
                subprocess.run(["lame", "--silent", "--noreplaygain", *options, wav, partial], check=True)
                shutil.move(partial, target)
        with open(target, "rb") as source:
            audio[name] = source.read()
    return audio


def synchsafe(size):
    return bytes(((size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F))


def frame(frame_id, data):
    return frame_id.encode("ascii") + struct.pack(">I", len(data)) + b"\0\0" + data


def encoded_text(text, utf16):
    """The encoding byte and the text, ending in its terminator like common taggers write it."""
    if utf16:
        return b"\x01" + text.encode("utf-16") + b"\0\0"
    return b"\x00" + text.encode("latin-1", "replace") + b"\0"


def text_frame(frame_id, text, utf16):
    return frame(frame_id, encoded_text(text, utf16))


def comment_frame(text, utf16):
    if utf16:
        body = b"\x01" + b"pol" + "".encode("utf-16") + b"\0\0" + text.encode("utf-16")
    else:
        body = b"\x00" + b"pol" + b"\0" + text.encode("latin-1", "replace")
    return frame("COMM", body)


def picture_frame(rng):
    size = rng.randint(4, 24) * 1024
    image = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + rng.randbytes(size - 11)
    return frame("APIC", b"\x00image/jpeg\x00\x03\x00" + image)


def id3v2(fields, rng, utf16, seconds):
    frames = [
        text_frame("TIT2", fields["title"], utf16),
        text_frame("TPE1", fields["artist"], utf16),
        text_frame("TPE2", fields["artist"], utf16),
        text_frame("TALB", fields["album"], utf16),
        text_frame("TRCK", "%d/%d" % (fields["track"], fields["tracks"]), False),
        text_frame("TPOS", "1/1", False),
        text_frame("TYER", str(fields["year"]), False),
        text_frame("TCON", fields["genre"], False),
        text_frame("TLEN", str(int(seconds * 1000)), False),
        comment_frame(fields["comment"], utf16),
        text_frame("TSSE", "LAME 3.100", False),
    ]
    if fields["picture"]:
        frames.append(picture_frame(rng))
    body = b"".join(frames) + b"\0" * rng.randint(1000, 1400)
    return b"ID3\x03\x00\x00" + synchsafe(len(body)) + body


def id3v1(fields):
    def cut(text, length):
        return text.encode("latin-1", "replace")[:length].ljust(length, b"\0")

    return (b"TAG" + cut(fields["title"], 30) + cut(fields["artist"], 30) + cut(fields["album"], 30)
            + cut(str(fields["year"]), 4) + cut(fields["comment"], 28) + b"\0"
            + bytes((fields["track"], fields["v1genre"])))


def title(rng):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4))).capitalize()


def safe_name(text):
    return text.replace("/", "_")


def build(out_dir, count, seed, cache, seconds):
    rng = random.Random(seed)
    audio = encode_payloads(cache, seconds)
    names = [payload[0] for payload in PAYLOADS]
    weights = [payload[4] for payload in PAYLOADS]
    tracks_per_album = 12
    albums_per_artist = 8
    written = 0
    artist_number = 0
    while written < count:
        artist_number += 1
        artist = rng.choice(ARTISTS)
        artist_dir = os.path.join(out_dir, "%04d %s" % (artist_number, safe_name(artist)))
        for album_number in range(1, albums_per_artist + 1):
            if written >= count:
                break
            album = title(rng)
            album_dir = os.path.join(artist_dir, "%d - %s" % (1990 + album_number, album))
            os.makedirs(album_dir, exist_ok=True)
            with open(os.path.join(album_dir, "folder.jpg"), "wb") as cover:
                cover.write(b"\xff\xd8\xff\xe0" + rng.randbytes(60))
            tracks = min(tracks_per_album, count - written)
            for track in range(1, tracks + 1):
                fields = {
                    "title": title(rng), "artist": artist, "album": album, "track": track,
                    "tracks": tracks_per_album, "year": 1990 + album_number,
                    "genre": rng.choice(GENRES), "v1genre": rng.choice(V1_GENRES),
                    "comment": "Nagrane w studiu %d" % rng.randint(1, 99),
                    "picture": rng.random() < 0.25,
                }
                utf16 = rng.random() < 0.4
                payload = audio[rng.choices(names, weights)[0]]
                extension = ".MP3" if rng.random() < 0.05 else ".mp3"
                name = "%02d - %s%s" % (track, safe_name(fields["title"]), extension)
                with open(os.path.join(album_dir, name), "wb") as out:
                    out.write(id3v2(fields, rng, utf16, seconds) + payload + id3v1(fields))
                written += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--cache", help="folder for the encoded tones (default: OUT_DIR/../tones)")
    parser.add_argument("--seconds", type=float, default=TONE_SECONDS, help="length of each file's audio")
    args = parser.parse_args()

    out_dir = os.path.abspath(args.out_dir)
    cache = args.cache or os.path.join(os.path.dirname(out_dir), "tones")
    stamp_text = "format %d seed %d count %d\n" % (FORMAT_VERSION, args.seed, args.count)
    if args.seconds != TONE_SECONDS:
        stamp_text += "seconds %g\n" % args.seconds
    stamp = os.path.join(out_dir, STAMP)
    if os.path.exists(stamp):
        with open(stamp) as existing:
            if existing.read() == stamp_text:
                return 0
    if os.path.exists(out_dir):
        shutil.rmtree(out_dir)
    os.makedirs(out_dir)
    build(out_dir, args.count, args.seed, cache, args.seconds)
    with open(stamp, "w") as done:
        done.write(stamp_text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
