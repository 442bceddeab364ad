#!/usr/bin/env python3
"""Reads what dbus-monitor wrote and prints, one line each, the messages a desktop test asks for.

  bus_log.py updates LOG    each launcher-entry Update: URI PROGRESS VISIBLE URGENT
  bus_log.py notifies LOG   each Notify call to the notification service: its body
  bus_log.py errors LOG     each error reply's name
  bus_log.py markers LOG    each test marker signal's member
"""
import re
import sys


def messages(path):
    """Yields (header, body lines) per message."""
    header, body = None, []
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if line and not line.startswith(" "):
                if header is not None:
                    yield header, body
                header, body = line, []
            elif header is not None:
                body.append(line.strip())
    if header is not None:
        yield header, body


def strings_and_values(body):
    """The body's values in order, as text: strings unquoted, numbers and booleans as they are."""
    values = []
    for line in body:
        match = re.match(r'(?:variant\s+)?(string|double|boolean|uint32|int32)\s+"?(.*?)"?$', line)
        if match:
            values.append(match.group(2))
    return values


def main():
    what, path = sys.argv[1], sys.argv[2]
    for header, body in messages(path):
        if what == "updates" and "interface=com.canonical.Unity.LauncherEntry; member=Update" in header:
            values = strings_and_values(body)
            properties = dict(zip(values[1::2], values[2::2]))
            print(values[0], properties.get("progress"), properties.get("progress-visible"),
                  properties.get("urgent"))
        elif what == "notifies" and header.startswith("method call") and "member=Notify" in header:
            values = strings_and_values(body)
            # app name, replaces id, icon, summary, body, ...
            print(values[4] if len(values) > 4 else "")
        elif what == "errors" and header.startswith("error "):
            match = re.search(r"error_name=(\S+)", header)
            print(match.group(1) if match else "")
        elif what == "markers" and "interface=org.veltrane.Test;" in header:
            match = re.search(r"member=(\S+)", header)
            print(match.group(1) if match else "")


if __name__ == "__main__":
    main()
