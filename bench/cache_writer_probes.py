#!/usr/bin/env python3
"""Cache writers a folder that keeps changing costs, for builds side by side.

Starts each program given (offscreen, in a throw-away home whose ~/.local/share/fonts/Churn holds FONTS copies
of small system fonts), waits until its start is quiet, then runs one probe and counts the cache writers it
started (its children in the writer's mode) and the processor time its reaped children used:
  churn   20 of the folder's fonts rewritten in place every second for 60 s
  editor  one font saved (written beside, renamed over) every 2 s for 40 s
  chmod   chmod -R of the fonts folder: how many cache files changed (name, inode, size, time)
  loop    a folder holding a few fonts and two links to itself: the cache folder's files and size at
          30 s, 60 s, 2 min and 5 min after the start, and the writers started in all
  collection  a 19 MB font collection copied over every 0.3 s for 30 s while four busy loops load the
          processors: core files left (the program's folder is its working folder) and how its reaped
          children ended (the program runs under strace, which stops it only at wait4/waitid)
Each probe ends with 30 s of quiet, for writes that wait for the folder to settle. REPEAT=n runs the programs
in turn n times, interleaved; EARLY=1 starts the probe as soon as the program runs.

  bench/cache_writer_probes.py churn build/src/glyphora /work/old-23a1346/build/src/glyphora
"""
import os, re, shutil, signal, subprocess, sys, tempfile, time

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
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        st = os.lstat(os.path.join(folder, name))
        result[name] = (st.st_ino, st.st_size, st.st_mtime_ns)
    return result


COLLECTIONS = ["/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
               "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"]


def cache_folder(home):
    folder = os.path.join(home, "cache", "fontconfig")
    names = os.listdir(folder) if os.path.isdir(folder) else []
    return len(names), sum(os.lstat(os.path.join(folder, n)).st_size for n in names)


def load():
    return open("/proc/loadavg").read().split()[0]


def run(probe, program):
    home = tempfile.mkdtemp(prefix="glyphora-probe-")
    folder = os.path.join(home, "data", "fonts", "Sub" if probe == "loop" else "Churn")
    os.makedirs(folder)
    sources = pool()
    files = []
    count = 5 if probe == "loop" else 2 if probe == "collection" else FONTS
    for i in range(count):
        files.append(os.path.join(folder, f"f{i:05d}.ttf"))
        shutil.copyfile(sources[i % len(sources)], files[-1])
    if probe == "loop":
        os.symlink(".", os.path.join(folder, "x"))
        os.symlink(".", os.path.join(folder, "y"))
    collection = os.path.join(home, "data", "fonts", "NotoSansCJK-Regular.ttc")
    if probe == "collection":
        shutil.copyfile(COLLECTIONS[0], collection)
    for sub in ("cores", "state", "runtime", "datadirs", "configdirs"):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    # The system's fonts and the user's, with the caches in the home (never the system's cache folder).
    with open(os.path.join(home, "fonts.conf"), "w") as conf:
        conf.write('<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts</dir><dir prefix="xdg">fonts</dir>'
                   '<cachedir prefix="xdg">fontconfig</cachedir></fontconfig>\n')
    env = dict(os.environ, HOME=home, FONTCONFIG_FILE=os.path.join(home, "fonts.conf"), XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", XDG_STATE_HOME=f"{home}/state", XDG_RUNTIME_DIR=f"{home}/runtime",
               XDG_DATA_DIRS=f"{home}/datadirs", XDG_CONFIG_DIRS=f"{home}/configdirs", LANG="fr_FR.UTF-8",
               QT_QPA_PLATFORM="offscreen",
               GLYPHORA_GOOGLE_FONTS_SITE="http://127.0.0.1:9", GLYPHORA_GOOGLE_FONTS_CSS_API="http://127.0.0.1:9")
    cores = os.path.join(home, "cores")
    trace = os.path.join(home, "trace")
    command = [program]
    if probe == "collection":
        command = ["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=wait4,waitid", "-e", "signal=none",
                   "-o", trace, program]
    started_at = time.monotonic()
    proc = subprocess.Popen(command, env=env, cwd=cores, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            preexec_fn=lambda: __import__("resource").setrlimit(
                                __import__("resource").RLIMIT_CORE, (-1, -1)))
    if probe == "collection":
        # strace may fork a helper before the program: the program is the child running its image.
        while not hasattr(proc, "pid_of_program"):
            for kid in open(f"/proc/{proc.pid}/task/{proc.pid}/children").read().split():
                try:
                    if os.readlink(f"/proc/{kid}/exe") == os.path.realpath(program):
                        proc.pid_of_program = int(kid)
                except OSError:
                    pass
            time.sleep(0.01)
    seen = set()
    if probe == "loop":
        samples = []
        for at in (30, 60, 120, 300):
            watch(proc.pid, at - (time.monotonic() - started_at), seen)
            samples.append("%d s: %d files %d kB" % ((at,) + tuple(
                v // 1024 if i else v for i, v in enumerate(cache_folder(home)))))
        cpu = children_cpu(proc.pid)
        proc.send_signal(signal.SIGTERM)
        proc.wait(60)
        print(f"loop    {program}: {len(seen)} writers, {cpu:.1f} s of their CPU; " + "; ".join(samples)
              + f" (load {load()})", flush=True)
        shutil.rmtree(home, ignore_errors=True)
        return
    pid = getattr(proc, "pid_of_program", proc.pid)
    # The start is quiet once no writer ran for 10 s.
    quiet_since = time.monotonic()
    started = time.monotonic()
    # EARLY=1 starts the probe at once, over the start's own writer.
    early = os.environ.get("EARLY") == "1"
    while not early and time.monotonic() - quiet_since < 10 and time.monotonic() - started < 300:
        now = writers_of(pid)
        if now - seen:
            quiet_since = time.monotonic()
        seen |= now
        time.sleep(0.05)
    seen_at_start = set(seen)
    cpu_at_start = children_cpu(pid)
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
        watch(pid, 60, seen, churn)
    elif probe == "editor":
        watch(pid, 40, seen, editor)
    elif probe == "collection":
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(4)]
        moved = {"n": 0}

        def copy():
            if time.monotonic() >= tick["next"]:
                subprocess.run(["cp", COLLECTIONS[tick["n"] % 2], collection], check=True)
                tick["n"] += 1
                tick["next"] += 0.3
            # The kernel names every core "core" here: each is moved aside before the next one overwrites it.
            if os.path.exists(os.path.join(cores, "core")):
                moved["n"] += 1
                os.rename(os.path.join(cores, "core"), os.path.join(cores, f"core.{moved['n']}"))

        watch(pid, 30, seen, copy)
        for b in busy:
            b.kill()
            b.wait()
    elif probe == "chmod":
        subprocess.run(["chmod", "-R", "g-w", os.path.join(home, "data", "fonts")], check=True)
    watch(pid, 30, seen)
    if probe == "collection" and os.path.exists(os.path.join(cores, "core")):
        os.rename(os.path.join(cores, "core"), os.path.join(cores, "core.last"))
    after = caches(home)
    cpu = children_cpu(pid) - cpu_at_start
    os.kill(pid, signal.SIGTERM)
    proc.wait(60)
    changed = sum(1 for name, state in after.items() if before.get(name) != state)
    extra = ""
    if probe == "collection":
        ends = {}
        for line in open(trace):
            match = re.search(r"wait(?:4|id)\(.*\[(\{.*?\})\].*= (\d+)$", line.strip())
            if match and int(match.group(2)) > 0:
                status = re.sub(r"WIF\w+\(s\) && |\(s\)", "", match.group(1))
                ends[status] = ends.get(status, 0) + 1
        extra = f", {len(os.listdir(cores))} core files, children ended: {ends}"
    print(f"{probe:7} {program}: {len(seen - seen_at_start)} writers, {cpu:.1f} s of their CPU, "
          f"{changed} cache files changed (start: {len(seen_at_start)} writers){extra} (load {load()})", flush=True)
    shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    for _ in range(int(os.environ.get("REPEAT", "1"))):
        for program in sys.argv[2:]:
            run(sys.argv[1], program)
