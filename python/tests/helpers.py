"""Helpers shared by the tests: every test body runs on a thread of its own,
so each starts from a fresh per-thread state of the libraries (nothing
loaded, no error text) whatever ran before it."""

import functools
import os
import threading

import pytest


def run_in_thread(fn, *args):
    """Runs fn on a new thread and returns its result or raises its exception."""
    box = {}

    def body():
        try:
            box["value"] = fn(*args)
        except BaseException as e:  # handed back to the caller's thread
            box["error"] = e

    t = threading.Thread(target=body)
    t.start()
    t.join()
    if "error" in box:
        raise box["error"]
    return box.get("value")


def fresh_thread(test):
    @functools.wraps(test)
    def wrapper(*args, **kwargs):
        return run_in_thread(functools.partial(test, *args, **kwargs))
    return wrapper


def expect_error(cls, message, fn, *args, **kwargs):
    with pytest.raises(cls) as info:
        fn(*args, **kwargs)
    assert str(info.value) == message
    return info.value


def run_on_threads(count, worker, barrier=None):
    """Runs worker(i) for i in range(count), each on a thread of its own, all
    at once, and raises the first exception a worker raised; a failing worker
    breaks barrier (when given) so that the others stop waiting at it."""
    errors = []

    def body(i):
        try:
            worker(i)
        except BaseException as e:  # handed back to the caller's thread
            errors.append(e)
            if barrier is not None:
                barrier.abort()

    threads = [threading.Thread(target=body, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]


def require_reader(function=None, why=None):
    """Skips the calling test module when the reader library is not built
    (unless ORVO_BIBLE_REQUIRE_READER is set), or, with function, when the
    library built lacks that function (why says what is missing)."""
    import orvo_bible as ob
    from orvo_bible import reader
    try:
        lib = reader.library()
    except ob.LibraryNotFound:
        if os.environ.get("ORVO_BIBLE_REQUIRE_READER"):
            raise
        pytest.skip("%s not built" % reader.SONAME, allow_module_level=True)
    if function and not hasattr(lib, function):
        pytest.skip(why or "a reader library without %s" % function, allow_module_level=True)
