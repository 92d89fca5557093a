"""Test set-up: the package is imported from this folder, and when the
environment names no library the build tree's are used (``make build`` first).
"""

import glob
import os

_HERE = os.path.dirname(os.path.abspath(__file__))
_BUILD = os.path.join(os.path.dirname(_HERE), "build")

for _var, _name in (("ORVO_BIBLE_LIBRARY", "liborvo_bible.so.1"),
                    ("ORVO_BIBLE_READER_LIBRARY", "liborvo_bible_reader.so.1")):
    if not os.environ.get(_var):
        _found = sorted(glob.glob(os.path.join(_BUILD, "**", _name), recursive=True))
        if _found:
            os.environ[_var] = _found[0]
