"""The lap counter on a pseudo-terminal linked as the working folder's COM1,
sending the frames lapsim builds, one piece of a heat at a time as the
scenario asks: the countdown, one lap of each lane, the end, the abort.
lapsim itself sends whole segments only; the scenarios need a segment cut
where the operator acts (a box opened between two laps, a program killed
after the first lap of a segment), so the frames are built here the way
lapsim builds them, and `check_against_lapsim` compares the two byte for
byte before a run starts. The pseudo-terminal outlives the program: a
program killed and started again finds the same device."""
import os
import subprocess
import tty

START, END = 0xE0, 0xEB
A1, A2, A3, A4, A5, A6, A7 = 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7


def bcd(v):
    return ((v // 10) % 10) << 4 | (v % 10)


def next_counter(c):
    while True:
        c = (c + 1) & 0xFF
        if c not in (0, START, END):
            return c


def scripted_ms(lap_ms, spread, lane, lap):
    """The lap time lapsim gives lap `lap` of `lane`."""
    return lap_ms + (lane - 1) * spread + ((lap * 37 + lane * 11) % 50)


class Frames:
    """Frames of a counter of model `model` (2 numbers its lanes), with the
    device's running frame counter."""

    def __init__(self, model=2, counter=1):
        self.model = model
        self.counter = counter

    def _build(self, tipo=0, fase=0, canal=0, lane_byte=0, lap=0, ms=None):
        b = [0] * 21
        b[0], b[1], b[2], b[3], b[4] = START, self.counter, 21, self.model, canal
        b[7], b[8], b[10] = tipo, fase, lane_byte
        if tipo:
            b[11], b[12] = bcd(lap // 100 % 100), bcd(lap % 100)
            ms = max(ms or 0, 0)
            b[13], b[14], b[15] = bcd(ms // 3600000), bcd(ms // 60000 % 60), bcd(ms // 1000 % 60)
            b[16], b[17] = bcd(ms % 1000 // 10), (ms % 10) << 4
        b[20] = END
        s = sum(b[1:18])
        low = s & 0xFF
        if low in (START, END):
            b[18], b[19] = low + 1, 1
        else:
            b[18], b[19] = low, 0
        self.counter = next_counter(self.counter)
        return bytes(b)

    def phase(self, fase):
        return self._build(tipo=0x10, fase=fase)

    def lap(self, lane, lap, ms):
        tipo = 0x1B if lane % 2 else 0x1C
        if self.model == 2:
            return self._build(tipo=tipo, lane_byte=lane, lap=lap, ms=ms)
        port = (lane - 1) // 8
        return self._build(tipo=tipo, canal=0 if port == 0 else port + 1, lane_byte=0x80 >> ((lane - 1) % 8),
                           lap=lap, ms=ms)


def lapsim_segment(frames, lanes, laps, lap_ms=5000, spread=137):
    """The frames of one segment in lapsim's order (no pause): A1 A2 A3, the
    laps of every lane by the time they cross the line, A4."""
    out = [frames.phase(A1), frames.phase(A2), frames.phase(A3)]
    pending = []
    for lane in range(1, lanes + 1):
        t = 2000
        for lap in range(1, laps + 1):
            ms = scripted_ms(lap_ms, spread, lane, lap)
            t += ms
            pending.append((t, lane, lap, ms))
    pending.sort(key=lambda p: (p[0], p[1]))
    out += [frames.lap(lane, lap, ms) for _, lane, lap, ms in pending]
    out.append(frames.phase(A4))
    return b"".join(out)


def check_against_lapsim(lapsim, scratch, model=2, lanes=2, laps=3):
    """None when these frames are lapsim's, byte for byte; else what differs."""
    path = os.path.join(scratch, "lapsim-frames.bin")
    subprocess.run([lapsim, "--out", path, "--model", str(model), "--lanes", str(lanes), "--laps", str(laps),
                    "--no-pause", "--segments", "2"], check=True, stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        theirs = f.read()
    frames = Frames(model)
    mine = lapsim_segment(frames, lanes, laps) + lapsim_segment(frames, lanes, laps)
    if mine != theirs:
        return "frames differ from lapsim's: %s / %s" % (mine.hex(), theirs.hex())
    return None


class Counter:
    """The device: a pseudo-terminal whose far end is linked as COM1."""

    def __init__(self, folder, lanes, model=2, lap_ms=5000, spread=137):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.link = os.path.join(folder, "COM1")
        if os.path.islink(self.link):
            os.unlink(self.link)
        os.symlink(os.ttyname(self.slave), self.link)
        self.frames = Frames(model)
        self.lanes = lanes
        self.lap_ms = lap_ms
        self.spread = spread
        self.sent = []

    def _send(self, data, what):
        os.write(self.master, data)
        self.sent.append(what)

    def countdown(self):
        """A1 A2 A3: the counter starts a segment."""
        self._send(b"".join(self.frames.phase(p) for p in (A1, A2, A3)), "A1 A2 A3")

    def end(self):
        self._send(self.frames.phase(A4), "A4")

    def abort(self):
        self._send(self.frames.phase(A7), "A7")

    def laps(self, lap, lanes=None):
        """Lap `lap` of each lane (or of `lanes`), in lane order."""
        lanes = lanes or range(1, self.lanes + 1)
        self._send(b"".join(self.frames.lap(n, lap, scripted_ms(self.lap_ms, self.spread, n, lap)) for n in lanes),
                   "lap %d on %s" % (lap, list(lanes)))

    def close(self):
        if os.path.islink(self.link):
            os.unlink(self.link)
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
