"""The exceptions of the package, shared by the core and the reader modules."""

from __future__ import annotations


class OrvoBibleError(Exception):
    """A call failed; str(error) is the library's message ("function: reason")."""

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
    book, a malformed reference or passage, an empty query."""


class LibraryNotFound(OrvoBibleError, OSError):
    """The shared library could not be opened from any of the places looked in;
    the message names each place and why it failed."""
