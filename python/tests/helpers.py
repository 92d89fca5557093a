"""Helpers shared by the tests: every test body runs on a thread of its own,
so each starts from a fresh per-thread state of the libraries (nothing
loaded, no error text) whatever ran before it."""

import functools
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
