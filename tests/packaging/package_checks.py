#!/usr/bin/env python3
"""The Debian package as Debian's own tools judge it.

Usage: package_checks.py BUILD_DIR. Makes the .deb with cpack into a temporary folder, then:
lintian without errors, warnings or information, the AppStream metainfo and the desktop entry
without a single remark from their validators, the manual page without groff warnings, the
changelog and the metainfo naming the package's version, a machine-readable copyright file, Debian's
hardening in every ELF file, the package holding Qt's Wayland plugin recommended, and the
spell-check dictionaries the README names where the program looks for them. Exit code 0 when
every check passed; every failure is listed.
"""
import glob
import gzip
import os
import re
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

DOC = "usr/share/doc/mivo-crm-desktop"
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def show(title, result):
    print(f"--- {title}: exit {result.returncode}")
    for text in (result.stdout, result.stderr):
        if text.strip():
            print(text.rstrip())


def check_lintian(deb, root):
    result = run(["lintian", "--display-info", "--pedantic", "--show-overrides", deb])
    show("lintian", result)
    tags = [line for line in result.stdout.splitlines() if re.match(r"^[A-Z]: ", line)]
    # Information counts too: lintian rates a missing Keywords entry or immediate binding as
    # no more than that. Pedantic remarks are shown and allowed; overrides need a reason.
    failures = [f"lintian: {tag}" for tag in tags if tag[0] in "EWI"]
    if result.returncode != 0 and not failures:
        failures.append(f"lintian ended with {result.returncode}")
    return failures


def check_appstream(deb, root):
    failures = []
    metainfo = glob.glob(os.path.join(root, "usr/share/metainfo/*.metainfo.xml"))
    if len(metainfo) != 1:
        return [f"appstream: expected one metainfo file, found {metainfo}"]
    # --strict: information counts as a failure too; pedantic remarks are shown but allowed.
    for command in (["appstreamcli", "validate", "--no-net", "--strict", "--pedantic",
                     metainfo[0]],
                    ["appstreamcli", "validate-tree", "--no-net", "--strict", "--pedantic",
                     root]):
        result = run(command)
        show(" ".join(command[:2]), result)
        if result.returncode != 0:
            failures.append(f"appstream: {command[1]} ended with {result.returncode}")
    # Software centres show the newest release as the version on offer.
    releases = [r.get("version") for r in ElementTree.parse(metainfo[0]).iter("release")]
    upstream = run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip().rsplit("-", 1)[0]
    print(f"--- metainfo releases {releases}, the package's upstream version {upstream!r}")
    if not releases or releases[0] != upstream:
        failures.append(f"appstream: newest release is {releases[:1]}, not {upstream}")
    return failures


def check_desktop_entry(deb, root):
    entries = glob.glob(os.path.join(root, "usr/share/applications/*.desktop"))
    if not entries:
        return ["desktop entry: none in the package"]
    failures = []
    for entry in entries:
        result = run(["desktop-file-validate", entry])
        show(f"desktop-file-validate {os.path.basename(entry)}", result)
        # It ends with 0 after hints and some warnings, so any word from it is a failure.
        if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
            failures.append(f"desktop entry: {os.path.basename(entry)} has remarks")
    return failures


def check_manual_page(deb, root):
    pages = glob.glob(os.path.join(root, "usr/share/man/man1/mivo-crm-desktop.1.gz"))
    if not pages:
        return ["manual page: usr/share/man/man1/mivo-crm-desktop.1.gz is missing"]
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", pages[0]], env=env)
    print(f"--- man --warnings: exit {result.returncode}, {len(result.stdout)} characters")
    if result.stderr.strip():
        print(result.stderr.rstrip())
    failures = []
    if result.returncode != 0 or result.stderr.strip():
        failures.append("manual page: man reports warnings or failed")
    if "mivo-crm-desktop" not in result.stdout:
        failures.append("manual page: rendered text does not name the command")
    return failures


def check_changelog(deb, root):
    path = os.path.join(root, DOC, "changelog.Debian.gz")
    if not os.path.isfile(path):
        return [f"changelog: {DOC}/changelog.Debian.gz is missing"]
    with tempfile.NamedTemporaryFile("wb") as plain:
        plain.write(gzip.open(path).read())
        plain.flush()
        result = run(["dpkg-parsechangelog", "-l", plain.name, "-S", "Version"])
    package_version = run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip()
    changelog_version = result.stdout.strip()
    print(f"--- changelog names {changelog_version!r}, the package is {package_version!r}")
    if result.returncode != 0:
        return [f"changelog: dpkg-parsechangelog failed: {result.stderr.strip()}"]
    if changelog_version != package_version:
        return [f"changelog: first entry is {changelog_version}, package is {package_version}"]
    return []


def dep5_paragraphs(text):
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line.strip()
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
            else:
                raise ValueError(f"not a field or a continuation: {line!r}")
        paragraphs.append(fields)
    return paragraphs


def check_copyright(deb, root):
    path = os.path.join(root, DOC, "copyright")
    if not os.path.isfile(path):
        return [f"copyright: {DOC}/copyright is missing"]
    try:
        header, *paragraphs = dep5_paragraphs(open(path, encoding="utf-8").read())
    except ValueError as error:
        return [f"copyright: {error}"]
    failures = []
    if header.get("Format") != DEP5_FORMAT:
        failures.append(f"copyright: Format is {header.get('Format')!r}, not {DEP5_FORMAT}")
    files = [p for p in paragraphs if "Files" in p]
    texts = {p["License"].split("\n")[0]: p for p in paragraphs if "Files" not in p}
    if not any(p["Files"] == "*" for p in files):
        failures.append("copyright: no Files: * paragraph")
    for paragraph in files:
        for field in ("Copyright", "License"):
            if not paragraph.get(field):
                failures.append(f"copyright: Files {paragraph['Files']} has no {field}")
        name, _, text = paragraph.get("License", "").partition("\n")
        # A license named without its text needs a paragraph of its own that gives it.
        if name and not text and "\n" not in texts.get(name, {}).get("License", ""):
            failures.append(f"copyright: license {name!r} has no text")
    return failures


def elf_files(root):
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        yield path


def check_hardening(deb, root):
    failures = []
    binaries = list(elf_files(root))
    if not binaries:
        return ["hardening: no ELF file in the package"]
    for path in binaries:
        name = os.path.relpath(path, root)
        dynamic = run(["readelf", "-dW", path]).stdout
        segments = run(["readelf", "-lW", path]).stdout
        imports = run(["readelf", "--dyn-syms", "-W", path]).stdout
        fortified = sorted(set(re.findall(r"\b(__\w+_chk)\b", imports)))
        found = {
            "immediate binding (-z now)": re.search(r"\(FLAGS\)\s+.*\bBIND_NOW\b", dynamic)
                                          or re.search(r"\(FLAGS_1\)\s+.*\bNOW\b", dynamic),
            "RELRO (-z relro)": "GNU_RELRO" in segments,
            "fortified functions (_FORTIFY_SOURCE)": fortified,
            "stack protector": re.search(r"\b__stack_chk_fail\b", imports),
        }
        print(f"--- {name}: fortified {fortified}; "
              + ", ".join(f"{what}: {'yes' if ok else 'NO'}" for what, ok in found.items()))
        failures += [f"hardening: {name} lacks {what}" for what, ok in found.items() if not ok]
    return failures


def check_wayland_plugin(deb, root):
    """Qt's Wayland platform plugin comes in a package of its own: without it a Wayland session
    falls back to X, or fails where there is none. The package must recommend the one that
    holds the plugin on this system."""
    recommends = run(["dpkg-deb", "-f", deb, "Recommends"]).stdout
    owners = run(["dpkg", "-S", "*/qt6/plugins/platforms/libqwayland-generic.so"]).stdout
    holders = sorted({line.split(":")[0] for line in owners.splitlines() if ":" in line})
    if not holders:
        return ["Wayland: no installed package holds Qt's Wayland platform plugin"]
    named = {name.strip().split()[0] for name in recommends.split(",") if name.strip()}
    print(f"--- Wayland: the plugin is in {holders}; recommended: {sorted(named)}")
    return [] if set(holders) & named else [
        f"Wayland: Recommends ({recommends.strip()}) names none of {holders}"]


README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
# Beside the program's folder (usr/lib/mivo-crm-desktop), as ../../share/... from it.
DICTIONARIES = "usr/share/mivo-crm-desktop/dictionaries"


def check_dictionaries(deb, root):
    """Every dictionary the README promises, in the engine's own form (a .bdic file begins with
    "BDic"), and none it does not name."""
    with open(README, encoding="utf-8") as readme:
        named = re.search(r"spell-check dictionaries \(([^)]*?), converted", readme.read())
    if not named:
        return ["dictionaries: the README names none"]
    languages = [name.strip() for name in named.group(1).split(",")]
    folder = os.path.join(root, DICTIONARIES)
    shipped = sorted(glob.glob(os.path.join(folder, "*.bdic")))
    print(f"--- dictionaries: the README names {languages}; the package holds "
          f"{[os.path.basename(path) for path in shipped]}")
    failures = []
    for language in languages:
        path = os.path.join(folder, language + ".bdic")
        if not os.path.isfile(path):
            failures.append(f"dictionaries: {DICTIONARIES}/{language}.bdic is missing")
            continue
        with open(path, "rb") as dictionary:
            if dictionary.read(4) != b"BDic":
                failures.append(f"dictionaries: {language}.bdic is not a converted dictionary")
    unnamed = sorted(set(os.path.basename(path)[:-5] for path in shipped) - set(languages))
    if unnamed:
        failures.append(f"dictionaries: the README does not name {unnamed}")
    return failures


CHECKS = [check_lintian, check_appstream, check_desktop_entry, check_manual_page,
          check_changelog, check_copyright, check_hardening, check_wayland_plugin,
          check_dictionaries]


def main():
    build = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="mivo-package-") as work:
        result = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work],
                     cwd=build)
        debs = glob.glob(os.path.join(work, "*.deb"))
        if result.returncode != 0 or len(debs) != 1:
            show("cpack", result)
            print(f"FAIL: cpack made {debs}")
            return 1
        deb = debs[0]
        print(f"package: {os.path.basename(deb)}")
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        failures = []
        for check in CHECKS:
            failures += check(deb, root)
    for failure in failures:
        print(f"FAIL: {failure}")
    print("every package check passed" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
