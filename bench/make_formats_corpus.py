#!/usr/bin/env python3
"""Builds a reproducible mixed corpus of the five formats for the formats benchmark.

    make_formats_corpus.py OUT_DIR COUNT [--seed N] [--cache DIR]

A few short tones are encoded once per format by ffmpeg (FLAC; Vorbis and Opus in Ogg; AAC in
M4A; MP3 at a constant and a variable rate) and reused; every copy is tagged by mutagen, an
independent tag library, with values of its own (artist, title, album, track, date, genre; a
cover picture on a quarter of the files, a second artist on some), as a tagger leaves a
collection. COUNT files of each format land in nested folders OUT_DIR/artist/album/. The same
seed and count always give the same values; a finished corpus is recognised by its stamp and kept.
"""

import argparse
import base64
import os
import random
import shutil
import subprocess
import sys
import tempfile

from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK, TYER
from mutagen.mp4 import MP4, MP4Cover
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis

STAMP = ".formats-corpus-stamp"
FORMAT_VERSION = 1

# name, extension, ffmpeg options, seconds, channels
PAYLOADS = [
    ("flac", "flac", ["-c:a", "flac"], 1.5, 2),
    ("flac-mono", "flac", ["-c:a", "flac", "-ar", "22050"], 2.0, 1),
    ("vorbis", "ogg", ["-c:a", "libvorbis", "-q:a", "3"], 3.0, 2),
    ("vorbis-low", "ogg", ["-c:a", "libvorbis", "-q:a", "0"], 2.0, 1),
    ("opus", "opus", ["-c:a", "libopus", "-b:a", "96k"], 3.0, 2),
    ("opus-low", "opus", ["-c:a", "libopus", "-b:a", "32k"], 2.0, 1),
    ("aac", "m4a", ["-c:a", "aac", "-b:a", "128k"], 3.0, 2),
    ("aac-low", "m4a", ["-c:a", "aac", "-b:a", "64k"], 2.0, 1),
    ("mp3-cbr", "mp3", ["-c:a", "libmp3lame", "-b:a", "128k"], 3.0, 2),
    ("mp3-vbr", "mp3", ["-c:a", "libmp3lame", "-q:a", "2"], 3.0, 2),
]
EXTENSIONS = ["flac", "ogg", "opus", "m4a", "mp3"]

ARTISTS = [
    "Czerwone Fale", "Mała Orkiestra Dźwięku", "Nocny Pociąg", "Café Noir", "Die Müller Band",
    "Zimowy Ogród", "Stary Port", "Blue Harbour", "Señora Luna", "AC/DC Cover Band",
]
WORDS = ["miłość", "deszcz", "noc", "światło", "droga", "morze", "wiatr", "sen", "love", "rain",
         "night", "light", "road", "été", "cœur", "straße", "über", "niebo"]
GENRES = ["Rock", "Pop", "Jazz", "Classical", "Electronic", "Country", "Folk"]


def encode_payloads(cache):
    """The audio of each payload, encoded once per cache folder."""
    os.makedirs(cache, exist_ok=True)
    audio = {}
    for index, (name, extension, options, seconds, channels) in enumerate(PAYLOADS):
        target = os.path.join(cache, f"{name}.{extension}")
        if not os.path.exists(target):
            with tempfile.TemporaryDirectory() as work:
                partial = os.path.join(work, f"tone.{extension}")
                tone = f"sine=frequency={220 * (index + 2)}:duration={seconds}"
                subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", tone, "-ac", str(channels),
                                "-map_metadata", "-1", "-fflags", "+bitexact", *options, partial], check=True)
                shutil.move(partial, target)
        audio.setdefault(extension, []).append(target)
    return audio


def picture_bytes(rng):
    size = rng.randint(4, 24) * 1024
    return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + rng.randbytes(size - 11)


def cover(rng):
    """A front cover as a FLAC picture block holds it, which a Vorbis comment carries too."""
    picture = Picture()
    picture.type = 3
    picture.mime = "image/jpeg"
    picture.data = picture_bytes(rng)
    return picture


def tag_vorbis(tags, fields, rng):
    tags["ARTIST"] = fields["artists"]
    tags["TITLE"] = fields["title"]
    tags["ALBUM"] = fields["album"]
    tags["TRACKNUMBER"] = "%d/%d" % (fields["track"], fields["tracks"])
    tags["DATE"] = "%d-0%d-1%d" % (fields["year"], rng.randint(1, 9), rng.randint(0, 9))
    tags["GENRE"] = fields["genre"]
    tags["COMMENT"] = fields["comment"]


def tag_file(path, extension, fields, rng):
    if extension == "flac":
        tags = FLAC(path)
        tag_vorbis(tags, fields, rng)
        if fields["picture"]:
            tags.add_picture(cover(rng))
        tags.save()
    elif extension in ("ogg", "opus"):
        tags = OggVorbis(path) if extension == "ogg" else OggOpus(path)
        tag_vorbis(tags, fields, rng)
        if fields["picture"]:
            tags["METADATA_BLOCK_PICTURE"] = [base64.b64encode(cover(rng).write()).decode("ascii")]
        tags.save()
    elif extension == "m4a":
        tags = MP4(path)
        tags["\xa9ART"] = fields["artists"]
        tags["\xa9nam"] = fields["title"]
        tags["\xa9alb"] = fields["album"]
        tags["trkn"] = [(fields["track"], fields["tracks"])]
        tags["\xa9day"] = str(fields["year"])
        tags["\xa9gen"] = fields["genre"]
        if fields["picture"]:
            tags["covr"] = [MP4Cover(picture_bytes(rng), imageformat=MP4Cover.FORMAT_JPEG)]
        tags.save()
    else:
        tags = ID3()
        tags.add(TIT2(encoding=3, text=fields["title"]))
        tags.add(TPE1(encoding=3, text=fields["artists"][0]))
        tags.add(TALB(encoding=3, text=fields["album"]))
        tags.add(TRCK(encoding=3, text="%d/%d" % (fields["track"], fields["tracks"])))
        tags.add(TCON(encoding=3, text=fields["genre"]))
        version = 3 if fields["track"] % 2 else 4
        tags.add(TYER(encoding=1, text=str(fields["year"])) if version == 3 else
                 TDRC(encoding=3, text=str(fields["year"])))
        if fields["picture"]:
            tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=picture_bytes(rng)))
        tags.save(path, v2_version=version)


def build(out, count, seed, cache):
    stamp_text = f"{FORMAT_VERSION} {count} {seed}\n"
    stamp = os.path.join(out, STAMP)
    if os.path.exists(stamp) and open(stamp).read() == stamp_text:
        print(f"{out}: kept", file=sys.stderr)
        return
    shutil.rmtree(out, ignore_errors=True)
    audio = encode_payloads(cache)
    rng = random.Random(seed)
    for extension in EXTENSIONS:
        for index in range(count):
            artist = rng.choice(ARTISTS)
            album = " ".join(rng.choice(WORDS) for _ in range(2)).capitalize()
            folder = os.path.join(out, extension, "%03d %s" % (index // 200, artist.replace("/", "_")), album)
            os.makedirs(folder, exist_ok=True)
            fields = {
                "artists": [artist] + ([rng.choice(ARTISTS)] if rng.random() < 0.2 else []),
                "title": " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4))),
                "album": album,
                "track": rng.randint(1, 20),
                "tracks": 20,
                "year": rng.randint(1960, 2025),
                "genre": rng.choice(GENRES),
                "comment": "ripped",
                "picture": rng.random() < 0.25,
            }
            path = os.path.join(folder, "track%05d.%s" % (index, extension))
            shutil.copyfile(rng.choice(audio[extension]), path)
            tag_file(path, extension, fields, rng)
    with open(stamp, "w") as done:
        done.write(stamp_text)
    print(f"{out}: {count} files of each of {', '.join(EXTENSIONS)}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--cache", default=None)
    args = parser.parse_args()
    build(args.out, args.count, args.seed, args.cache or os.path.join(args.out + "-tones"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
