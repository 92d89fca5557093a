"""The exceptions of the package, shared by the core and the reader modules,
and the kinds of failure that choose among them."""

from __future__ import annotations

import enum
from typing import Dict, Optional, Tuple, Type


class ErrorCode(enum.IntEnum):
    """What a call met, as the reader library tells it (its
    ``orvo_reader_error_code``: the values are the C enum's and stable).

    The reader library gives the kind of its own calls and of the core's
    error text, and the package chooses the exception class from it; the
    message is for people and its wording may change.
    """

    OK = 0
    NOT_FOUND = 1         #: nothing found (a search, a verse without cross-references)
    NOT_IN_VERSION = 2    #: well formed, but no version asked for holds it
    BAD_ARGUMENT = 3      #: an empty argument, bad flags, an empty version id
    MALFORMED = 4         #: a reference, passage, book list or imported file that does not parse
    UNKNOWN_VERSION = 5
    UNKNOWN_BOOK = 6
    AMBIGUOUS_BOOK = 7
    LIMIT = 8             #: over a limit (see CLASSES)
    NO_VERSION = 9        #: no version given and none current
    NO_MEMORY = 10
    IO = 11               #: a version's data or a file could not be read


class OrvoBibleError(Exception):
    """A call failed; str(error) is the library's message ("function: reason")
    and ``code`` its kind (an :class:`ErrorCode`), or None where no library
    gave one (the library was not found, or, for a core call, the reader
    library that tells the core's kinds is not there)."""

    def __init__(self, message: str = "", code: Optional[int] = None) -> None:
        super().__init__(message)
        self.code: Optional[int] = _as_code(code)

    @property
    def function(self) -> str:
        """The library function the message names ("bible_load"), or ""."""
        head, sep, _ = str(self).partition(": ")
        return head if sep else ""

    @property
    def reason(self) -> str:
        """The message without its function name ("unknown version")."""
        _, sep, tail = str(self).partition(": ")
        return tail if sep else str(self)


class NotFound(OrvoBibleError, LookupError):
    """The request was understood but has no answer (the library's result 1)."""


class BadArgument(OrvoBibleError, ValueError):
    """The library refused an argument it could not read: an unknown version or
    book, a malformed reference or passage, an empty query, a request over one
    of the reader's limits."""


class LibraryNotFound(OrvoBibleError, OSError):
    """The shared library could not be opened from any of the places looked in;
    the message names each place and why it failed."""


# The class each kind raises, for a reader call and for a core call. They
# differ in one kind: LIMIT from the reader is a request over one of its
# limits (a passage too long, too many versions or words), an argument; from
# the core it is a thread's full version table (64 loaded and imported), a
# state. A kind that is not here (OK, or one a newer library adds) raises
# OrvoBibleError.
#                                   a reader call   a core call
CLASSES: Dict[ErrorCode, Tuple[Type[OrvoBibleError], Type[OrvoBibleError]]] = {
    ErrorCode.NOT_FOUND:            (NotFound,       NotFound),
    ErrorCode.NOT_IN_VERSION:       (NotFound,       NotFound),
    ErrorCode.BAD_ARGUMENT:         (BadArgument,    BadArgument),
    ErrorCode.MALFORMED:            (BadArgument,    BadArgument),
    ErrorCode.UNKNOWN_VERSION:      (BadArgument,    BadArgument),
    ErrorCode.UNKNOWN_BOOK:         (BadArgument,    BadArgument),
    ErrorCode.AMBIGUOUS_BOOK:       (BadArgument,    BadArgument),
    ErrorCode.LIMIT:                (BadArgument,    OrvoBibleError),
    ErrorCode.NO_VERSION:           (OrvoBibleError, OrvoBibleError),
    ErrorCode.NO_MEMORY:            (OrvoBibleError, OrvoBibleError),
    ErrorCode.IO:                   (OrvoBibleError, OrvoBibleError),
}


def _as_code(code: Optional[int]) -> Optional[int]:
    if code is None:
        return None
    try:
        return ErrorCode(code)
    except ValueError:
        return int(code)  # a kind this package does not know yet


def error_class(code: Optional[int], core: bool = False) -> Type[OrvoBibleError]:
    """The exception class for a failure of this kind: of a reader call, or
    with core=True of a core call. None (no kind known) gives OrvoBibleError."""
    if code is None:
        return OrvoBibleError
    try:
        pair = CLASSES.get(ErrorCode(code))
    except ValueError:
        pair = None
    return pair[1 if core else 0] if pair else OrvoBibleError


def error(message: str, code: Optional[int], core: bool = False) -> OrvoBibleError:
    """The exception for a failure with this message and kind."""
    return error_class(code, core)(message, code)
