#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the release archives, and SHA256SUMS over every download with a
NAME.sha256 beside each, the same bytes from the same commit wherever and
whenever they are made.

Every time stamp is SOURCE_DATE_EPOCH (from the environment, or else the
commit's time from git): the entries of each archive, and the PE header of
a Windows exe, which some linkers stamp with the link time. Entries are
sorted, owned by 0:0 with no names, mode 0755 (the tool, directories) or
0644; gzip stores no name and no time. Any other download in OUT is
removed (the packages are made from the archives afterwards).

With --sums, it sums every download in OUT, the archives and the packages:
a NAME.sha256 beside each, and SHA256SUMS over them all and BUILDINFO, the
versions of what built them (buildinfo.sh). Each sum is in sha256sum's
format, which shasum -a 256 -c reads too.

Usage: archive.py OUT SOURCE VERSION TARGET=BINARY[,EXTRA...] ...
       archive.py --sums OUT SOURCE
Each archive's README.md is its own, dist/README.unix.md or
dist/README.windows.md with its version and target filled in.
A TARGET starting with "windows-" gives a zip of the exe, README.md,
LICENSE, CHANGELOG.md, WINDOWS.txt and the EXTRA files (the manual page as
text), the .txt files with CRLF line ends; any
other gives a .tar.gz of the tool, its manual page, the three completion
scripts, README.md, LICENSE and CHANGELOG.md. Each unpacks into one directory,
blankvol-VERSION-TARGET.
"""

import gzip
import hashlib
import io
import os
import pathlib
import struct
import subprocess
import sys
import tarfile
import time
import zipfile


def source_date_epoch(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    commit_time = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                 capture_output=True, text=True, check=True).stdout.strip()
    return int(commit_time)


def with_pe_time(data, epoch):
    """The exe with the COFF header's TimeDateStamp set to epoch; its
    checksum field stays 0, which Windows checks only for drivers."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        sys.exit("archive.py: not a PE file")
    patched = bytearray(data)
    struct.pack_into("<I", patched, header + 8, epoch)
    return bytes(patched)


def readme(target, version, source):
    """The archive's own README: its commands name its archive, and it
    links only to files the archive holds."""
    kind = "windows" if target.startswith("windows-") else "unix"
    text = (pathlib.Path(source) / f"dist/README.{kind}.md").read_text()
    return text.replace("@VERSION@", version).replace("@TARGET@", target).encode()


def members(target, binary, extras, source, version):
    """(name in the archive, bytes, executable) for one target, sorted."""
    tree = pathlib.Path(source)
    files = [(pathlib.Path(binary).name, pathlib.Path(binary).read_bytes(), True)]
    texts = [(name, (tree / name).read_bytes()) for name in ("LICENSE", "CHANGELOG.md")]
    texts.append(("README.md", readme(target, version, source)))
    if target.startswith("windows-"):
        # Every text in Windows' line ends, which Notepad before Windows 10
        # needs to show them as lines.
        texts += [(pathlib.Path(e).name, pathlib.Path(e).read_bytes()) for e in extras]
        texts.append(("WINDOWS.txt", (tree / "dist/WINDOWS.txt").read_bytes()))
        files += [(name, data.replace(b"\n", b"\r\n"), False) for name, data in texts]
    else:
        files += [(name, data, False) for name, data in texts]
        files.append(("blankvol.1", (tree / "man/blankvol.1").read_bytes(), False))
        for script in ("blankvol.bash", "_blankvol", "blankvol.fish"):
            files.append((script, (tree / "completion" / script).read_bytes(), False))
    return sorted(files)


def make_tar_gz(path, top, files, epoch):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        def add(name, data, mode, kind):
            info = tarfile.TarInfo(name)
            info.type, info.mode, info.mtime = kind, mode, epoch
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            info.size = len(data) if data is not None else 0
            tar.addfile(info, io.BytesIO(data) if data is not None else None)
        add(top, None, 0o755, tarfile.DIRTYPE)
        for name, data, executable in files:
            add(f"{top}/{name}", data, 0o755 if executable else 0o644, tarfile.REGTYPE)
    with open(path, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as gz:
            gz.write(buffer.getvalue())


def make_zip(path, top, files, epoch):
    # A zip's times have no zone: the commit's time in UTC, as gmtime gives it.
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980

    def entry(name, mode):
        info = zipfile.ZipInfo(name, stamp)
        info.create_system = 3  # Unix, so that the mode below is read
        info.external_attr = mode << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        return info

    with zipfile.ZipFile(path, "w") as archive:
        directory = entry(f"{top}/", 0o40755)
        directory.external_attr |= 0x10  # MS-DOS directory flag
        directory.compress_type = zipfile.ZIP_STORED
        archive.writestr(directory, b"")
        for name, data, executable in files:
            archive.writestr(entry(f"{top}/{name}", 0o100755 if executable else 0o100644), data,
                             compresslevel=9)


def is_download(path):
    return path.name.startswith(("blankvol-", "blankvol_")) and not path.name.endswith(".sha256")


def write_sums(out, source):
    made = sorted(path.name for path in out.iterdir() if is_download(path))
    # Beside each download its own sum, for a user who fetched that one alone.
    for name in made:
        (out / f"{name}.sha256").write_text(f"{hashlib.sha256((out / name).read_bytes()).hexdigest()}  {name}\n")
    # What built them, for whoever rebuilds them and gets other bytes.
    (out / "BUILDINFO").write_text(subprocess.run(
        [pathlib.Path(__file__).with_name("buildinfo.sh"), source, str(source_date_epoch(source)), sys.executable],
        capture_output=False, stdout=subprocess.PIPE, text=True, check=True).stdout)
    sums = "".join(f"{hashlib.sha256((out / n).read_bytes()).hexdigest()}  {n}\n"
                   for n in sorted(made + ["BUILDINFO"]))
    (out / "SHA256SUMS").write_text(sums)
    sys.stdout.write(sums)


def main(argv):
    if len(argv) == 4 and argv[1] == "--sums":
        write_sums(pathlib.Path(argv[2]), argv[3])
        return
    if len(argv) < 5:
        sys.exit(__doc__)
    out, source, version = pathlib.Path(argv[1]), argv[2], argv[3]
    epoch = source_date_epoch(source)
    out.mkdir(parents=True, exist_ok=True)
    made = []
    for request in argv[4:]:
        target, paths = request.split("=", 1)
        binary, *extras = paths.split(",")
        top = f"blankvol-{version}-{target}"
        files = members(target, binary, extras, source, version)
        if target.startswith("windows-"):
            files = [(n, with_pe_time(d, epoch) if x else d, x) for n, d, x in files]
            name = f"{top}.zip"
            make_zip(out / name, top, files, epoch)
        else:
            name = f"{top}.tar.gz"
            make_tar_gz(out / name, top, files, epoch)
        made.append(name)
    for stale in out.iterdir():
        if stale.name.startswith(("blankvol-", "blankvol_", "SHA256SUMS", "BUILDINFO")) and stale.name not in made:
            stale.unlink()


if __name__ == "__main__":
    main(sys.argv)
