"""Finding and opening the shared libraries.

Each library is looked for in three places, in this order:

1. next to the package: in the package's own folder, then in the ``lib``
   folder of the prefix the package is installed in (``make install`` puts
   the package in ``PREFIX/lib/python3.X/site-packages`` and the library in
   ``PREFIX/lib``);
2. the file named by an environment variable (``ORVO_BIBLE_LIBRARY`` for the
   core, ``ORVO_BIBLE_READER_LIBRARY`` for the reader);
3. the system's library path (``LD_LIBRARY_PATH``, the ``ldconfig`` cache and
   the default folders), by file name.

When none opens, :class:`LibraryNotFound` names all three and what each gave.
"""

from __future__ import annotations

import ctypes
import os
from typing import Callable, List, Optional, Tuple

from ._errors import LibraryNotFound

_HERE = os.path.dirname(os.path.abspath(__file__))


def package_dirs(here: str = _HERE) -> List[str]:
    """The folders "next to the package": its own, then the prefix's lib folder
    when the package sits in lib/pythonX.Y/{site,dist}-packages/."""
    out = [here]
    site = os.path.dirname(here)
    if os.path.basename(site) in ("site-packages", "dist-packages"):
        pyver = os.path.dirname(site)
        if os.path.basename(pyver).startswith("python"):
            out.append(os.path.dirname(pyver))
    return out


def open_library(soname: str, env_var: str,
                 opener: Callable[[str], ctypes.CDLL] = ctypes.CDLL,
                 here: str = _HERE) -> Tuple[ctypes.CDLL, str]:
    """Opens soname from the first of the three places that has it; returns the
    library and the path (or name) it was opened by."""
    tried: List[str] = []

    dirs = package_dirs(here)
    beside: Optional[str] = None
    for d in dirs:
        path = os.path.join(d, soname)
        if os.path.exists(path):
            try:
                return opener(path), path
            except OSError as e:
                beside = "%s: %s" % (path, e)
                break
    tried.append("next to the package: " + (beside or "not in " + ", ".join(dirs)))

    env = os.environ.get(env_var, "")
    if env:
        try:
            return opener(env), env
        except OSError as e:
            tried.append("%s=%s: %s" % (env_var, env, e))
    else:
        tried.append("%s: not set" % env_var)

    try:
        return opener(soname), soname
    except OSError as e:
        tried.append("system library path: %s" % e)

    raise LibraryNotFound("%s not found (%s). Install it (make install), set %s "
                          "to its file, or add its folder to LD_LIBRARY_PATH."
                          % (soname, "; ".join(tried), env_var))
