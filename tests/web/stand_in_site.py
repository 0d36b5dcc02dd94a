"""A web site of the page with a stand-in game (stand_in_game.js) in place of
the real build, laid out as the build lays out the real one."""

import hashlib
import json
import random
import shutil
import struct
import zlib
from pathlib import Path

WEB = Path(__file__).resolve().parents[2] / "web"
STAND_IN = Path(__file__).resolve().parent / "stand_in_game.js"


def png(width, height, rgb):
    """A flat-coloured PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def fill_service_worker(source, files, version):
    """sw.js with the build's two values written in, as CMake writes them."""
    text = source.read_text()
    for placeholder in ("@ORCHARD_SITE_VERSION@", "@ORCHARD_SITE_FILES@"):
        if placeholder not in text:
            raise ValueError(f"{source} lacks {placeholder}")
    return text.replace("@ORCHARD_SITE_VERSION@", version).replace("@ORCHARD_SITE_FILES@", json.dumps(files))


def make_site(folder, wasm_bytes=3_000_000, data_bytes=1_000_000, seed=1):
    """Writes the site into folder, as build number seed (the stand-in tells
    it); returns the SHA-256 of orchard.wasm and orchard.data."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(seed)
    wasm = rng.randbytes(wasm_bytes)
    data = rng.randbytes(data_bytes)
    (folder / "orchard.wasm").write_bytes(wasm)
    (folder / "orchard.data").write_bytes(data)
    (folder / "orchard.js").write_text(f"var STAND_IN = {{dataSize: {data_bytes}, build: {seed}}};\n"
                                       + STAND_IN.read_text())
    for name in ("index.html", "manifest.webmanifest"):
        shutil.copy(WEB / name, folder / name)
    (folder / "icon-192.png").write_bytes(png(192, 192, (132, 214, 78)))
    (folder / "icon-512.png").write_bytes(png(512, 512, (132, 214, 78)))
    files = ["./", "index.html", "orchard.js", "orchard.wasm", "orchard.data",
             "manifest.webmanifest", "icon-192.png", "icon-512.png"]
    digest = hashlib.sha256()
    for f in files[1:]:
        digest.update((folder / f).read_bytes())
    (folder / "sw.js").write_text(fill_service_worker(WEB / "sw.js", files, digest.hexdigest()[:16]))
    return {"wasm": hashlib.sha256(wasm).hexdigest(), "data": hashlib.sha256(data).hexdigest()}
