#!/usr/bin/env python3
"""Cache writers a folder that keeps changing costs, for builds side by side.

Starts each program given (offscreen, in a throw-away home whose ~/.local/share/fonts/Churn holds FONTS copies
of small system fonts), waits until its start is quiet, then runs one probe and counts the cache writers it
started (its children in the writer's mode) and the processor time its reaped children used:
  churn   20 of the folder's fonts rewritten in place every second for 60 s
  editor  one font saved (written beside, renamed over) every 2 s for 40 s
  chmod   chmod -R of the fonts folder: how many cache files changed (name, inode, size, time)
Each probe ends with 30 s of quiet, for writes that wait for the folder to settle.

  bench/cache_writer_probes.py churn build/src/glyphora /work/old-23a1346/build/src/glyphora
"""
import os, shutil, signal, subprocess, sys, tempfile, time

FONTS = int(os.environ.get("FONTS", "3000"))
WRITER = b"--glyphora-font-cache-writer"


def pool():
    fonts = []
    for root, _, names in os.walk("/usr/share/fonts/truetype"):
        fonts += [os.path.join(root, n) for n in names if n.endswith(".ttf")]
    return [f for f in sorted(fonts) if os.path.getsize(f) < 300_000]


def children_cpu(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[13]) + int(fields[14])) / os.sysconf("SC_CLK_TCK")


def writers_of(pid):
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
            if int(stat[1]) == pid and WRITER in open(f"/proc/{entry}/cmdline", "rb").read():
                found.add(int(entry))
        except OSError:
            pass
    return found


def watch(pid, seconds, seen, action=None):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if action:
            action()
        seen |= writers_of(pid)
        time.sleep(0.01)


def caches(home):
    folder = os.path.join(home, "cache", "fontconfig")
    result = {}
    for name in os.listdir(folder):
        st = os.lstat(os.path.join(folder, name))
        result[name] = (st.st_ino, st.st_size, st.st_mtime_ns)
    return result


def run(probe, program):
    home = tempfile.mkdtemp(prefix="glyphora-probe-")
    folder = os.path.join(home, "data", "fonts", "Churn")
    os.makedirs(folder)
    sources = pool()
    files = []
    for i in range(FONTS):
        files.append(os.path.join(folder, f"f{i:05d}.ttf"))
        shutil.copyfile(sources[i % len(sources)], files[-1])
    # The system's fonts and the user's, with the caches in the home (never the system's cache folder).
    with open(os.path.join(home, "fonts.conf"), "w") as conf:
        conf.write('<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts</dir><dir prefix="xdg">fonts</dir>'
                   '<cachedir prefix="xdg">fontconfig</cachedir></fontconfig>\n')
    env = dict(os.environ, HOME=home, FONTCONFIG_FILE=os.path.join(home, "fonts.conf"), XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", QT_QPA_PLATFORM="offscreen",
               GLYPHORA_GOOGLE_FONTS_SITE="http://127.0.0.1:9", GLYPHORA_GOOGLE_FONTS_CSS_API="http://127.0.0.1:9")
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = set()
    # The start is quiet once no writer ran for 10 s.
    quiet_since = time.monotonic()
    started = time.monotonic()
    while time.monotonic() - quiet_since < 10 and time.monotonic() - started < 300:
        now = writers_of(proc.pid)
        if now - seen:
            quiet_since = time.monotonic()
        seen |= now
        time.sleep(0.05)
    seen_at_start = set(seen)
    cpu_at_start = children_cpu(proc.pid)
    before = caches(home)
    tick = {"n": 0, "next": time.monotonic()}

    def churn():
        if time.monotonic() >= tick["next"]:
            for k in range(20):
                path = files[(tick["n"] * 20 + k) % len(files)]
                data = open(path, "rb").read()
                with open(path, "r+b") as f:
                    f.write(data)
            tick["n"] += 1
            tick["next"] += 1.0

    def editor():
        if time.monotonic() >= tick["next"]:
            data = open(files[0], "rb").read()
            temp = os.path.join(folder, ".f00000.ttf.part")
            with open(temp, "wb") as f:
                f.write(data)
            os.rename(temp, files[0])
            tick["next"] += 2.0

    if probe == "churn":
        watch(proc.pid, 60, seen, churn)
    elif probe == "editor":
        watch(proc.pid, 40, seen, editor)
    elif probe == "chmod":
        subprocess.run(["chmod", "-R", "g-w", os.path.join(home, "data", "fonts")], check=True)
    watch(proc.pid, 30, seen)
    after = caches(home)
    cpu = children_cpu(proc.pid) - cpu_at_start
    proc.send_signal(signal.SIGTERM)
    proc.wait(60)
    changed = sum(1 for name, state in after.items() if before.get(name) != state)
    print(f"{probe:7} {program}: {len(seen - seen_at_start)} writers, {cpu:.1f} s of their CPU, "
          f"{changed} cache files changed (start: {len(seen_at_start)} writers)", flush=True)
    shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    for program in sys.argv[2:]:
        run(sys.argv[1], program)
