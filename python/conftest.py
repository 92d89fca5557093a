"""Test set-up: the package is imported from this folder, and when the
environment names no library the build tree's are used (``make build`` first).
"""

import glob
import os

_HERE = os.path.dirname(os.path.abspath(__file__))
_BUILD = os.path.join(os.path.dirname(_HERE), "build")

from orvo_bible import core, reader  # noqa: E402 (opens no library yet)

for _var, _name in ((core.ENV_VAR, core.SONAME), (reader.ENV_VAR, reader.SONAME)):
    if not os.environ.get(_var):
        _found = sorted(glob.glob(os.path.join(_BUILD, "**", _name), recursive=True))
        if _found:
            os.environ[_var] = _found[0]
