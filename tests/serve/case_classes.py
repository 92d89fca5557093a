"""Prints the names of the test case classes a unittest file defines at its
top level (those deriving from unittest.TestCase, directly or through another
class of the file), separated by semicolons: the build registers each as a
test of its own, so that they run in parallel.

usage: case_classes.py TEST_FILE
"""
import ast
import sys


def case_classes(source):
    cases = []
    for node in ast.parse(source).body:
        if not isinstance(node, ast.ClassDef):
            continue
        for base in node.bases:
            name = base.attr if isinstance(base, ast.Attribute) else getattr(base, "id", None)
            if name == "TestCase" or name in cases:
                cases.append(node.name)
                break
    return cases


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        print(";".join(case_classes(f.read())))
