"""The package's build backend (PEP 517), in the package's own tree and on
the standard library alone, so that `pip install ./python` needs no network
and no build tools: it writes the wheel (and the source archive) itself.

The package is pure Python: the wheel holds orvo_bible/ and its metadata,
tagged py3-none-any.
"""
import base64
import hashlib
import io
import os
import re
import tarfile
import zipfile

_HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_NAME = "orvo_bible"
_PACKAGE = os.path.join(_HERE, _NAME)


def _version():
    with open(os.path.join(_PACKAGE, "__init__.py"), encoding="utf-8") as f:
        m = re.search(r'^__version__ = "([^"]+)"', f.read(), re.M)
    if not m:
        raise RuntimeError("no __version__ in orvo_bible/__init__.py")
    return m.group(1)


def _project():
    """The [project] fields of pyproject.toml this backend writes out."""
    with open(os.path.join(_HERE, "pyproject.toml"), encoding="utf-8") as f:
        text = f.read()
    def field(name):
        m = re.search(r'^%s = "([^"]*)"' % name, text, re.M)
        return m.group(1) if m else ""
    classifiers = re.findall(r'^\s+"([^"]+ :: [^"]+)",?$', text, re.M)
    return field("description"), field("requires-python"), classifiers


def _metadata():
    description, requires_python, classifiers = _project()
    lines = ["Metadata-Version: 2.1", "Name: " + _NAME, "Version: " + _version(),
             "Summary: " + description, "Requires-Python: " + requires_python]
    lines += ["Classifier: " + c for c in classifiers]
    with open(os.path.join(_HERE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    lines += ["Description-Content-Type: text/markdown", "", readme]
    return "\n".join(lines) + "\n"


def _files():
    """(path in the wheel, path on disk) of every file of the package."""
    out = []
    for root, dirs, names in os.walk(_PACKAGE):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for n in sorted(names):
            if n.endswith((".py", ".typed")):
                full = os.path.join(root, n)
                out.append((os.path.relpath(full, _HERE).replace(os.sep, "/"), full))
    return out


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (path, digest, len(data))


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    dist_info = "%s-%s.dist-info" % (_NAME, version)
    name = "%s-%s-py3-none-any.whl" % (_NAME, version)
    entries = []
    for arc, full in _files():
        with open(full, "rb") as f:
            entries.append((arc, f.read()))
    entries.append((dist_info + "/METADATA", _metadata().encode("utf-8")))
    entries.append((dist_info + "/WHEEL", b"Wheel-Version: 1.0\nGenerator: orvo_build\n"
                    b"Root-Is-Purelib: true\nTag: py3-none-any\n"))
    entries.append((dist_info + "/top_level.txt", (_NAME + "\n").encode()))
    record = [_record_line(arc, data) for arc, data in entries] + [dist_info + "/RECORD,,"]
    entries.append((dist_info + "/RECORD", ("\n".join(record) + "\n").encode()))
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as z:
        for arc, data in entries:
            info = zipfile.ZipInfo(arc, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return name


def build_sdist(sdist_directory, config_settings=None):
    base = "%s-%s" % (_NAME, _version())
    name = base + ".tar.gz"
    members = [(arc, full) for arc, full in _files()]
    for extra in ("pyproject.toml", "README.md", "_build/orvo_build.py"):
        members.append((extra, os.path.join(_HERE, extra)))
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as t:
        for arc, full in members:
            t.add(full, arcname=base + "/" + arc)
        info = tarfile.TarInfo(base + "/PKG-INFO")
        data = _metadata().encode("utf-8")
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
    return name
