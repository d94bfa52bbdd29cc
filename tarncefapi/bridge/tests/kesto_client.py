#!/usr/bin/python3
"""An independent client of the UI link, written from the wire format alone.

It plays the UI program's part as the stand-in tarnkesto.exe does (same environment, scenario
file and transcript; see platform/kesto/README.md) with Debian's python3-zmq and the standard
json module, and checks every message the bridge writes against the documented wire form:

- one frame;
- one JSON object with exactly the members "msgArgs" (an array of strings) and "msgName" (a
  string), in that order, without white space;
- strings written byte for byte except: \\" \\\\ \\/ for double quote, backslash and slash;
  \\b \\t \\n \\f \\r; \\u00xx (lower-case digits) for every other byte below 0x20 and for 0x7F.

A message that breaks a rule adds a line {"dir": "wireError", ...} to the transcript. The client's
own requests are written as json.dumps writes them by default: blanks after separators and \\u
escapes for everything outside ASCII (surrogate pairs above the first plane).
"""

import base64
import json
import os
import sys
import time

import zmq

POLL_MS = 20
LINGER_MS = 1000
FIRST_HANDLE = 0x00010010
WINDOW_ACTIONS = {"windowShow", "windowShowInactive", "windowHide", "windowLoadURL",
                  "showDevTools", "windowSendMessage"}


def expected_wire_string(text_bytes):
    """The documented form of one string (bytes in, bytes out)."""
    out = bytearray(b'"')
    special = {0x22: b'\\"', 0x5C: b'\\\\', 0x2F: b'\\/', 0x08: b'\\b', 0x09: b'\\t',
               0x0A: b'\\n', 0x0C: b'\\f', 0x0D: b'\\r'}
    for byte in text_bytes:
        if byte in special:
            out += special[byte]
        elif byte < 0x20 or byte == 0x7F:
            out += b'\\u%04x' % byte
        else:
            out.append(byte)
    out += b'"'
    return bytes(out)


def expected_wire(name, args):
    parts = b",".join(expected_wire_string(a.encode("utf-8", "surrogatepass")) for a in args)
    return (b'{"msgArgs":[' + parts + b'],"msgName":' +
            expected_wire_string(name.encode("utf-8", "surrogatepass")) + b"}")


class Transcript:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8") if path else None

    def write(self, line):
        if self.file:
            self.file.write(json.dumps(line, sort_keys=True, separators=(",", ":"),
                                       ensure_ascii=False) + "\n")
            self.file.flush()

    def message(self, direction, name, args, **extra):
        line = dict(extra)
        line.update({"dir": direction, "name": name, "args": args})
        self.write(line)


def read_bridge_message(socket, transcript):
    """Receives one message, checks its wire form, and returns (name, args)."""
    frames = socket.recv_multipart()
    raw = b"".join(frames)
    problems = []
    if len(frames) != 1:
        problems.append("%d frames" % len(frames))
    try:
        pairs = json.loads(raw.decode("utf-8"), object_pairs_hook=lambda p: p)
    except ValueError as error:
        transcript.write({"dir": "wireError", "problem": "not JSON: %s" % error,
                          "text": raw.decode("utf-8", "replace")})
        return "", []
    if not isinstance(pairs, list) or [k for k, _ in pairs] != ["msgArgs", "msgName"]:
        transcript.write({"dir": "wireError", "problem": "members", "text": raw.decode()})
        return "", []
    args, name = pairs[0][1], pairs[1][1]
    if not isinstance(name, str) or not isinstance(args, list) or \
            not all(isinstance(a, str) for a in args):
        transcript.write({"dir": "wireError", "problem": "types", "text": raw.decode()})
        return "", []
    if raw != expected_wire(name, args):
        problems.append("bytes differ from the documented form")
    if problems:
        transcript.write({"dir": "wireError", "problem": "; ".join(problems),
                          "text": raw.decode("utf-8", "replace")})
    return name, args


def handle_bytes_text(handle):
    return "".join("%02X" % ((handle >> (8 * i)) & 0xFF) for i in range(8))


def process_ended(pid):
    try:
        os.kill(pid, 0)
        with open("/proc/%d/stat" % pid) as stat:
            line = stat.read()
        return line[line.rindex(")") + 2] == "Z"
    except (OSError, ValueError, IndexError):
        return True


class Session:
    def __init__(self, scenario, transcript, output_folder, scene_port, parent_pid):
        self.scenario = scenario
        self.transcript = transcript
        self.output_folder = output_folder
        self.scene_port = scene_port
        self.parent_pid = parent_pid
        self.start_parent = os.getppid()
        self.windows = {}
        self.next_handle = FIRST_HANDLE
        self.registered = []
        self.received = {}
        self.previews = 0
        self.replying = True

    def window(self, name):
        if name not in self.windows:
            self.windows[name] = {"handle": self.next_handle, "state": "hidden", "url": "",
                                  "devTools": False, "messages": []}
            self.next_handle += 0x10
        return self.windows[name]

    def parent_gone(self):
        if os.getppid() != self.start_parent:
            return True
        return self.parent_pid > 0 and process_ended(self.parent_pid)

    def save_preview(self, text):
        try:
            data = base64.b64decode(text.encode("ascii"), validate=True)
        except (ValueError, UnicodeEncodeError):
            return "bad-base64"
        self.previews += 1
        name = "preview-%04d.png" % self.previews
        with open(os.path.join(self.output_folder, name), "wb") as out:
            out.write(data)
        return "png:" + name

    def apply_window_action(self, name, args):
        arg = lambda i: args[i] if i < len(args) else ""
        if name not in WINDOW_ACTIONS:
            return
        w = self.window(arg(0))
        if name == "windowShow":
            w["state"] = "shown"
        elif name == "windowShowInactive":
            w["state"] = "shownInactive"
        elif name == "windowHide":
            w["state"] = "hidden"
        elif name == "windowLoadURL":
            w["url"] = arg(1)
        elif name == "showDevTools":
            w["devTools"] = True
        elif name == "windowSendMessage":
            w["messages"].append([arg(1), arg(2)])

    def handle_action(self, name, args):
        self.received[name] = self.received.get(name, 0) + 1
        if name == "registerEvent" and args:
            self.registered.append(args[0])
        if name in ("updatePreviewImage", "updateTexturePreviewImage") and len(args) == 1:
            args[0] = self.save_preview(args[0])
        self.apply_window_action(name, args)
        if not self.replying:
            return ""
        if name == "shutdown" and self.scenario.get("confirmShutdown", True):
            return "shutdownOK"
        return ":resp"

    def finish(self, reason):
        windows = {}
        for name, w in self.windows.items():
            windows[name] = dict(w, handle=handle_bytes_text(w["handle"]))
        self.transcript.write({"dir": "windows", "windows": windows})
        self.transcript.write({"dir": "registered", "events": self.registered})
        self.transcript.write({"dir": "exit", "reason": reason})

    def run(self):
        context = zmq.Context(1)
        actions = context.socket(zmq.REP)
        actions.setsockopt(zmq.LINGER, LINGER_MS)
        actions.bind("tcp://127.0.0.1:*")
        own_port = actions.getsockopt_string(zmq.LAST_ENDPOINT).rsplit(":", 1)[1]
        requests = context.socket(zmq.REQ)
        requests.setsockopt(zmq.LINGER, 0)
        requests.connect("tcp://127.0.0.1:" + self.scene_port)

        announce = self.scenario.get("announce")
        announce_pending = announce != "never"
        delay = announce.get("delayMs", 0) if isinstance(announce, dict) else 0
        announce_at = time.monotonic() + delay / 1000.0
        steps = self.scenario.get("steps", [])
        step_index = 0
        awaiting = False
        expect_targets = {}
        expect_deadline = None

        poller = zmq.Poller()
        poller.register(actions, zmq.POLLIN)
        poller.register(requests, zmq.POLLIN)
        while True:
            if self.parent_gone():
                self.finish("parentGone")
                return 0
            while not awaiting:
                now = time.monotonic()
                if announce_pending:
                    if now < announce_at:
                        break
                    announce_pending = False
                    requests.send(json.dumps({"msgName": "tarncefLaunched",
                                              "msgArgs": [own_port]}).encode())
                    self.transcript.message("sent", "tarncefLaunched", ["<port>"])
                    awaiting = True
                    break
                if step_index >= len(steps):
                    break
                step = steps[step_index]
                if "send" in step:
                    args = [str(a) for a in step.get("args", [])]
                    if "window" in step:
                        args = [handle_bytes_text(self.window(step["window"])["handle"])]
                    text = json.dumps({"msgName": step["send"], "msgArgs": args}).encode()
                    frames = max(1, step.get("frames", 1))
                    piece = -(-len(text) // frames)
                    parts = [text[i * piece:(i + 1) * piece] for i in range(frames)]
                    requests.send_multipart(parts)
                    self.transcript.message("sent", step["send"], args)
                    awaiting = True
                elif "raw" in step:
                    requests.send(step["raw"].encode("utf-8"))
                    self.transcript.write({"dir": "sent", "raw": step["raw"]})
                    awaiting = True
                elif "expect" in step:
                    name = step["expect"]
                    if expect_deadline is None:
                        expect_targets[name] = expect_targets.get(name, 0) + 1
                        expect_deadline = now + step.get("timeoutMs", 20000) / 1000.0
                    if self.received.get(name, 0) < expect_targets[name]:
                        if now < expect_deadline:
                            break
                        self.transcript.write({"dir": "expectTimedOut", "name": name})
                    expect_deadline = None
                elif "stopReplying" in step:
                    self.replying = False
                elif "exit" in step:
                    os._exit(int(step["exit"]))
                step_index += 1

            ready = dict(poller.poll(POLL_MS))
            if actions in ready:
                name, args = read_bridge_message(actions, self.transcript)
                answer = self.handle_action(name, args)
                extra = {}
                if answer:
                    actions.send(json.dumps({"msgName": answer, "msgArgs": []}).encode())
                    extra["answer"] = answer
                self.transcript.message("action", name, args, **extra)
                if answer == "shutdownOK":
                    self.finish("shutdown")
                    actions.close()
                    requests.close()
                    context.term()
                    return 0
            if awaiting and requests in ready:
                name, args = read_bridge_message(requests, self.transcript)
                self.transcript.message("reply", name, args)
                awaiting = False
            elif requests in ready:
                requests.recv_multipart()  # cannot happen on a request socket


def main():
    env = os.environ
    transcript_path = env.get("TARNKESTO_TRANSCRIPT", "")
    if not transcript_path and env.get("TARNCEF_CACHE_FOLDER"):
        transcript_path = os.path.join(env["TARNCEF_CACHE_FOLDER"], "kesto-transcript.jsonl")
    output_folder = env.get("TARNKESTO_OUTPUT") or os.path.dirname(transcript_path) or "."
    parent_pid = int(env.get("TARNCEF_PARENT_PID", "0") or "0")
    transcript = Transcript(transcript_path)
    present = [n for n in ("TARNCEF_CACHE_FOLDER", "TARNCEF_HOST_APP", "TARNCEF_PARENT_PID",
                           "TARNCEF_ROOT_FOLDER", "TARNCEF_SCENE_PORT") if n in env]
    transcript.write({"dir": "start", "env": present, "hostApp": env.get("TARNCEF_HOST_APP", ""),
                      "parentPid": parent_pid == os.getppid()})
    if not env.get("TARNCEF_SCENE_PORT"):
        sys.stderr.write("kesto_client: TARNCEF_SCENE_PORT is not set\n")
        return 2
    scenario = {}
    if env.get("TARNKESTO_SCENARIO"):
        with open(env["TARNKESTO_SCENARIO"], encoding="utf-8") as f:
            scenario = json.load(f)
    return Session(scenario, transcript, output_folder, env["TARNCEF_SCENE_PORT"],
                   parent_pid).run()


if __name__ == "__main__":
    sys.exit(main())
