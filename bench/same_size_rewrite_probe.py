#!/usr/bin/env python3
"""Whether a font rewritten with other bytes of the same size, its times put back, is seen at the next start.

For each program given: a throw-away home whose ~/.local/share/fonts holds a few small system fonts; the
program starts once and is closed; then one font's file is overwritten in place (same inode) by another
family's font padded to its size, and its access and modification times are put back. After a second start
it prints the family the index records for that path and the family fc-list (same home) gives for it.

  bench/same_size_rewrite_probe.py build/src/glyphora /work/old-23a1346/build/src/glyphora
"""
import os, shutil, sqlite3, subprocess, sys, tempfile, time

SETTLE = int(os.environ.get("SETTLE", "25"))


def pool():
    fonts = []
    for root, _, names in os.walk("/usr/share/fonts/truetype"):
        fonts += [os.path.join(root, n) for n in names if n.endswith(".ttf")]
    return [f for f in sorted(fonts) if os.path.getsize(f) < 300_000]


def family_of(path, env):
    out = subprocess.run(["fc-query", "-f", "%{family[0]}", path], env=env, capture_output=True, text=True)
    return out.stdout.strip()


def start(program, env, home):
    proc = subprocess.Popen([program], env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(SETTLE)
    proc.terminate()
    proc.wait(60)


def indexed(home, path):
    db = sqlite3.connect(f"file:{home}/data/Glyphora/index.sqlite?mode=ro", uri=True)
    rows = db.execute("SELECT DISTINCT family FROM fonts WHERE path = ?", (path,)).fetchall()
    db.close()
    return ",".join(r[0] for r in rows) or "-"


def fc_list(env, path):
    listed = subprocess.run(["fc-list", "-f", "%{file}\t%{family[0]}\n"], env=env, capture_output=True, text=True)
    return ",".join(line.split("\t")[1] for line in listed.stdout.splitlines() if line.split("\t")[0] == path) or "-"


def caches(home):
    folder = os.path.join(home, "cache", "fontconfig")
    return {n: (os.lstat(os.path.join(folder, n)).st_ino, os.lstat(os.path.join(folder, n)).st_mtime_ns)
            for n in os.listdir(folder)}


def run(program):
    home = tempfile.mkdtemp(prefix="glyphora-probe-")
    folder = os.path.join(home, "data", "fonts")
    os.makedirs(folder)
    for sub in ("cache", "config", "state", "runtime", "datadirs", "configdirs"):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    with open(os.path.join(home, "fonts.conf"), "w") as conf:
        conf.write('<?xml version="1.0"?>\n<fontconfig><dir prefix="xdg">fonts</dir>'
                   '<cachedir prefix="xdg">fontconfig</cachedir></fontconfig>\n')
    env = dict(os.environ, HOME=home, FONTCONFIG_FILE=os.path.join(home, "fonts.conf"), XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache", XDG_CONFIG_HOME=f"{home}/config", XDG_STATE_HOME=f"{home}/state",
               XDG_RUNTIME_DIR=f"{home}/runtime", XDG_DATA_DIRS=f"{home}/datadirs",
               XDG_CONFIG_DIRS=f"{home}/configdirs", LANG="fr_FR.UTF-8", QT_QPA_PLATFORM="offscreen",
               GLYPHORA_GOOGLE_FONTS_SITE="http://127.0.0.1:9", GLYPHORA_GOOGLE_FONTS_CSS_API="http://127.0.0.1:9")
    sources = pool()
    # The target and a smaller font of another family that replaces it.
    target = next(f for f in sources if "DejaVuSansMono-Oblique" in f)
    other = next(f for f in sources if os.path.getsize(f) < os.path.getsize(target)
                 and family_of(f, env) != family_of(target, env))
    for f in sources[:8] + [target]:
        shutil.copyfile(f, os.path.join(folder, os.path.basename(f)))
    path = os.path.join(folder, os.path.basename(target))
    start(program, env, home)
    before = indexed(home, path)
    st = os.stat(path)
    data = open(other, "rb").read()
    data += b"\0" * (st.st_size - len(data))
    with open(path, "r+b") as f:
        f.write(data)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
    after = os.stat(path)
    assert (after.st_ino, after.st_size, after.st_mtime_ns) == (st.st_ino, st.st_size, st.st_mtime_ns)
    listed_before = fc_list(env, path)
    caches_before = caches(home)
    start(program, env, home)
    changed = sum(1 for name, state in caches(home).items() if caches_before.get(name) != state)
    listed = subprocess.run(["fc-list", "-f", "%{file}\t%{family[0]}\n"], env=env, capture_output=True, text=True)
    fc = [line.split("\t")[1] for line in listed.stdout.splitlines() if line.split("\t")[0] == path]
    print(f"{program}: {os.path.basename(path)} now holds {family_of(other, env)!r}; index before {before!r}, "
          f"after {indexed(home, path)!r}; fc-list before the second start {listed_before!r}, after {','.join(fc) or '-'!r}; "
          f"{changed} cache files changed by the second start "
          f"(load {open('/proc/loadavg').read().split()[0]})", flush=True)
    shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    for program in sys.argv[1:]:
        run(program)
