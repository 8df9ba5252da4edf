#!/usr/bin/python3
# Starts the system's screen reader as its own launcher does, with two
# differences that let a test run beside any other screen reader on the
# machine: the process takes the name given here instead of the launcher's
# fixed one, so that neither this one nor another one takes the other for a
# second instance to refuse or to end; and its debug file is written line by
# line, so that a test reads what was spoken as soon as it was.
#
#   orca_launch.py PROCESS_NAME --debug-file=FILE [launcher options]

import builtins
import sys

LAUNCHER = "/usr/bin/orca"


def main():
    name = sys.argv[1]
    sys.argv = [LAUNCHER] + sys.argv[2:]
    with open(LAUNCHER) as f:
        source = f.read()
    launcher = {"__name__": "orca_launcher", "__file__": LAUNCHER}
    exec(compile(source, LAUNCHER, "exec"), launcher)

    set_name = launcher["setProcessName"]
    launcher["setProcessName"] = lambda _: set_name(name)
    # Other instances are found by the launcher's fixed name; this one runs
    # in a session of its own and has nobody to give way to.
    launcher["otherOrcas"] = lambda: []

    def line_buffered_open(file, mode="r", *args, **kwargs):
        if "w" in mode and not args and "buffering" not in kwargs:
            kwargs["buffering"] = 1
        return builtins.open(file, mode, *args, **kwargs)
    launcher["open"] = line_buffered_open
    return launcher["main"]()


if __name__ == "__main__":
    sys.exit(main())
