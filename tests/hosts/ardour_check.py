#!/usr/bin/env python3
"""Helpers of ardour_test.sh (standard library only).

  signal OUT.wav FRAMES LEAD RATE   the test signal of korvel_test_signal.lua for FRAMES samples of the
                                    session, after LEAD samples of silence (32-bit float, stereo)
  state SESSION.ardour OUT          Korvel's component state as Ardour saved it in the session file:
                                    the plug-in's state chunk, without the trailing bypass flag
  compare WET.wav DRY.wav SOURCE.wav RENDER.wav LEAD
                                    the exports through Korvel and with Korvel off are finite; the dry one
                                    is the source (after LEAD frames) moved by Ardour's offset; the one
                                    through Korvel differs from it and equals korvel-host's render of the
                                    source, moved by its own offset (each read from the export itself)
"""
import base64
import math
import struct
import sys
import xml.etree.ElementTree as ET

ONSET = 4800  # keep in step with korvel_test_signal.lua
TOLERANCE = 1e-5


def signal(t, channel):
    if t < ONSET:
        return 0.0
    return 0.25 * math.sin(t * 0.03) + 0.1 * math.sin(t * 0.0071 + channel)


def write_wav(path, channels, rate):
    frames = len(channels[0])
    data = bytearray()
    for i in range(frames):
        for c in channels:
            data += struct.pack("<f", c[i])
    fmt = struct.pack("<HHIIHH", 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """The channels of a 32-bit float WAV file as lists of floats."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise SystemExit(f"{path}: no WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        tag, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if not fmt or data is None:
        raise SystemExit(f"{path}: no format or no data")
    kind, nch, _, _, _, bits = fmt
    if bits != 32 or kind not in (3, 0xFFFE):
        raise SystemExit(f"{path}: not 32-bit float (format {kind}, {bits} bits)")
    values = struct.unpack(f"<{len(data) // 4}f", data[: len(data) // 4 * 4])
    return [list(values[c::nch]) for c in range(nch)]


def korvel_state(session_path):
    root = ET.parse(session_path).getroot()
    chunks = [p.find("vst3/chunk") for p in root.iter("Processor") if p.get("type") == "vst3" and p.get("name") == "Korvel"]
    if len(chunks) != 1 or chunks[0] is None or not chunks[0].text:
        raise SystemExit(f"{session_path}: no state of Korvel")
    blob = base64.b64decode(chunks[0].text)
    # A VST3 preset container: "VST3", version, class id (32 characters), offset of the chunk list;
    # the list: "List", count, then (id, offset, size) per chunk. "Comp" is the component's state.
    if blob[:4] != b"VST3":
        raise SystemExit("the saved state is no VST3 preset container")
    list_at = struct.unpack("<q", blob[40:48])[0]
    if blob[list_at:list_at + 4] != b"List":
        raise SystemExit("the saved state has no chunk list")
    count = struct.unpack("<i", blob[list_at + 4:list_at + 8])[0]
    for i in range(count):
        entry = list_at + 8 + i * 20
        tag, offset, size = blob[entry:entry + 4], *struct.unpack("<qq", blob[entry + 4:entry + 20])
        if tag == b"Comp":
            component = blob[offset:offset + size]
            if len(component) < 8:
                raise SystemExit("the component state is too short")
            return component[:-4]  # the wrapper's bypass flag follows the plug-in's chunk
    raise SystemExit("the saved state holds no component state")


def onset(channel):
    return next((i for i, v in enumerate(channel) if v != 0.0), None)


def compare(wet, dry, source, render, lead):
    for name, wav in (("export through Korvel", wet), ("dry export", dry)):
        if len(wav) != 2 or len(wav[0]) != len(wet[0]):
            raise SystemExit(f"the {name} has {len(wav)} channels of {len(wav[0]) if wav else 0} frames")
        for c, channel in enumerate(wav):
            for i, v in enumerate(channel):
                if not math.isfinite(v):
                    raise SystemExit(f"the {name} holds a sample that is no finite number (channel {c + 1}, frame {i})")
    # Ardour's export starts its file a few blocks before the position the source reads while it
    # rolls (its own latency pre-roll), by an amount that can change from one export to the next: each
    # export's offset is read from the export itself. The dry export must be the source itself, moved
    # by its offset.
    first = onset(dry[0])
    if first is None or first < ONSET or onset(dry[1]) != first:
        raise SystemExit(f"the dry export starts at frame {first}, not at or after {ONSET}")
    shift = first - ONSET
    frames = len(wet[0])
    worst_dry = max(abs(dry[c][i] - source[c][lead + i - shift]) for c in range(2) for i in range(shift, frames))
    if worst_dry > TOLERANCE:
        raise SystemExit(f"the dry export is not the source signal moved by {shift} frames (difference {worst_dry:.3g})")
    # Korvel has no latency here and is silent on silence: the export through it starts where
    # korvel-host's render of the same state starts, moved by that export's offset. The render's first
    # LEAD frames (silence) stand for the pre-roll Ardour ran before.
    heard = [onset(channel) for channel in render]
    if heard[0] is None or heard[0] < lead or heard[1] != heard[0]:
        raise SystemExit(f"korvel-host's render starts at frame {heard[0]}, not after its {lead} frames of silence")
    wet_first = onset(wet[0])
    wet_shift = None if wet_first is None else wet_first - (heard[0] - lead)
    if wet_shift is None or onset(wet[1]) != wet_first or not 0 <= wet_shift <= lead:
        raise SystemExit(f"the export through Korvel starts at frame {wet_first}, where korvel-host's render gives "
                         f"no offset in 0..{lead} (its signal starts at frame {heard[0] - lead})")
    off_dry = max(abs(wet[c][i] - dry[c][i - wet_shift + shift]) if 0 <= i - wet_shift + shift < frames else 0.0
                  for c in range(2) for i in range(frames))
    worst, at = 0.0, None
    for c in range(2):
        for i in range(frames):
            expected = render[c][lead + i - wet_shift] if i >= wet_shift else 0.0
            if abs(wet[c][i] - expected) > worst:
                worst, at = abs(wet[c][i] - expected), (c + 1, i)
    print(f"export: {frames} frames, Ardour's offset {wet_shift} frames (dry export {shift}); largest difference "
          f"from korvel-host's render {worst:.3g}{f' (channel {at[0]}, frame {at[1]})' if at else ''}; "
          f"from the dry export {off_dry:.3g}")
    if off_dry < 0.01:
        raise SystemExit("the export through Korvel is the dry signal: Korvel did nothing")
    if worst > TOLERANCE:
        raise SystemExit(f"the export through Korvel differs from korvel-host's render by more than {TOLERANCE}")


def main(argv):
    if argv[1] == "signal":
        frames, lead, rate = int(argv[3]), int(argv[4]), int(argv[5])
        channels = [[0.0] * lead + [signal(t, c) for t in range(frames)] for c in (1, 2)]
        write_wav(argv[2], channels, rate)
    elif argv[1] == "state":
        with open(argv[3], "wb") as f:
            f.write(korvel_state(argv[2]))
    elif argv[1] == "compare":
        compare(read_wav(argv[2]), read_wav(argv[3]), read_wav(argv[4]), read_wav(argv[5]), int(argv[6]))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
