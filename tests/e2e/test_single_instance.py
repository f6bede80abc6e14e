#!/usr/bin/python3
"""One Tallowin per desktop session, and the commands that reach it, end to end.

Under a private session bus (a dbus-daemon of the test's own), and again with
no session bus at all (the lock and socket in the runtime folder):

- A second start while the window runs ends with status 0 within 5 s; one main
  window stays on the screen, and the --set value it was given takes effect in
  the running window.
- `tallowin toggle` switches capturing off (a copy is left as it is) and on
  again (the next copy is transformed), printing the new state; `on` and `off`
  set it; `status` prints it as the first word, then the face and process id.
- `tallowin run` beside the window ends with status 1 and names it.
- `tallowin load FILE` applies a configuration; a missing one: status 1.
- `tallowin quit` ends the instance; afterwards every command ends with 3.
- Bad usage ends with status 2.
- A window started beside a running `tallowin run` says so in a box and ends
  with 1.

Usage: test_single_instance.py PATH-TO-TALLOWIN   (runs under its own Xvfb when DISPLAY is unset)
"""
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tallowin_e2e import check, main, private_bus, run_tool, screenshot, session, step, wait_for  # noqa: E402

ADD = ["--set", "cb_textadd=1", "--set", "act_textadd_vorne=>"]


def command(program, *args, timeout=15):
    """Runs `tallowin ARGS` in the program's environment; (status, stdout, stderr)."""
    env = dict(os.environ, TALLOWIN_HOME=program.home, QT_QPA_PLATFORM="xcb")
    env.setdefault("DBUS_SESSION_BUS_ADDRESS", f"unix:path={program.scratch}/no-session-bus")
    env["XDG_RUNTIME_DIR"] = os.path.join(program.scratch, "runtime")
    env.update(program.env)
    began = time.monotonic()
    result = subprocess.run([program.executable, *args], cwd=program.cwd, env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr, time.monotonic() - began


def window_scenario(executable, bus):
    label = "a private session bus" if bus else "no session bus"
    with session(executable, ADD) as (program, clipboard):
        daemon = None
        try:
            if bus:
                address, daemon = private_bus(program.scratch)
                program.env["DBUS_SESSION_BUS_ADDRESS"] = address
            else:
                program.env["DBUS_SESSION_BUS_ADDRESS"] = ""
            program.start()
            program.find_main_window(timeout=20)
            program.wait_for_splash_to_close(timeout=20)
            clipboard.copy("a")
            clipboard.wait_for_write_back(">a")

            step(f"{label}: a second start hands over and ends with 0")
            status, out, err, took = command(program, "--set", "act_textadd_vorne=2>")
            check(status == 0, f"the second start ended with {status}: {err}")
            check(took < 5, f"the second start took {took:.1f} s")
            time.sleep(0.5)
            check(len(program.windows_titled()) == 1, f"main windows: {program.windows_titled()}")
            clipboard.copy("b")
            clipboard.wait_for_write_back("2>b")
            screenshot(f"single-instance-{'bus' if bus else 'socket'}")

            step(f"{label}: toggle, on, off and status")
            status, out, err, _ = command(program, "toggle")
            check((status, out) == (0, "off\n"), f"toggle: {status} {out!r} {err}")
            status, out, err, _ = command(program, "status")
            lines = out.splitlines()
            check(status == 0 and lines[0].split()[0] == "off", f"status: {status} {out!r} {err}")
            check("face: window" in lines and f"pid: {program.proc.pid}" in lines, f"status: {out!r}")
            clipboard.copy("c")
            clipboard.stays("c", 1.5)
            status, out, err, _ = command(program, "toggle")
            check((status, out) == (0, "on\n"), f"toggle: {status} {out!r} {err}")
            clipboard.copy("d")
            clipboard.wait_for_write_back("2>d")
            check(command(program, "off")[:2] == (0, "off\n"), "off did not answer off")
            check(command(program, "off")[:2] == (0, "off\n"), "a second off did not answer off")
            check(command(program, "on")[:2] == (0, "on\n"), "on did not answer on")
            check(command(program, "status")[1].startswith("on\n"), "status is not on after on")

            step(f"{label}: run beside the window ends with 1 and names it")
            status, out, err, _ = command(program, "run")
            check(status == 1 and "already captures this clipboard" in err and str(program.proc.pid) in err,
                  f"run: {status} {err!r}")

            step(f"{label}: load")
            config = os.path.join(program.scratch, "loaded.twk")
            with open(config, "wb") as f:
                f.write(b"[PBME]\r\nact_textadd_vorne=L>\r\n")
            status, out, err, _ = command(program, "load", config)
            check(status == 0, f"load: {status} {err}")
            clipboard.copy("e")
            clipboard.wait_for_write_back("L>e")
            status, out, err, _ = command(program, "load", os.path.join(program.scratch, "missing.twk"))
            check(status == 1 and "not found" in err, f"load of a missing file: {status} {err!r}")

            step(f"{label}: bad usage, then quit")
            for args in (["toggle", "extra"], ["load"], ["status", "--what"]):
                status, out, err, _ = command(program, *args)
                check(status == 2 and "Usage" in err, f"{args}: {status} {err!r}")
            status, out, err, _ = command(program, "quit")
            check(status == 0, f"quit: {status} {err}")
            wait_for(lambda: program.proc.poll() is not None, 10, what="the instance to end")
            for args in (["status"], ["toggle"], ["show"]):
                status, out, err, _ = command(program, *args)
                check(status == 3 and "no Tallowin runs" in err, f"{args} with none running: {status} {err!r}")
        finally:
            if daemon:
                daemon.terminate()
                daemon.wait(timeout=10)


def click_ok(box):
    """Clicks the OK button at the bottom right of a message box."""
    status, out = run_tool(["xdotool", "getwindowgeometry", "--shell", str(box)])
    check(status == 0, f"no geometry of the box {box}")
    g = dict(line.split("=", 1) for line in out.split())
    x, y = int(g["X"]) + int(g["WIDTH"]) - 48, int(g["Y"]) + int(g["HEIGHT"]) - 22
    status, _ = run_tool(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])
    check(status == 0, "xdotool could not click")


def window_beside_run(executable):
    step("a window beside a run says so in a box and ends with 1")
    with session(executable) as (program, _clipboard):
        program.args = ["run"]
        program.start()
        wait_for(lambda: "capturing" in program.log() or not program.running(), 20, what="the run to start")
        status, out, err, _ = command(program, "status")
        check(status == 0 and "face: run" in out.splitlines(), f"status of the run: {status} {out!r}")
        status, out, err, _ = command(program, "show")
        check(status == 1 and "no window" in err, f"show in a run: {status} {err!r}")
        env = dict(os.environ, TALLOWIN_HOME=program.home, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS=f"unix:path={program.scratch}/no-session-bus",
                   XDG_RUNTIME_DIR=os.path.join(program.scratch, "runtime"))
        window = subprocess.Popen([program.executable], cwd=program.cwd, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            def box():
                code, ids = run_tool(["xdotool", "search", "--onlyvisible", "--pid", str(window.pid)])
                return ids.split() if code == 0 and ids.strip() else None
            boxes = wait_for(box, 15, what="the window's box")
            screenshot("single-instance-beside-run")
            click_ok(boxes[0])
            status = window.wait(timeout=15)
            err = window.stderr.read()
            check(status == 1 and "tallowin run" in err, f"the window ended with {status}: {err!r}")
        finally:
            if window.poll() is None:
                window.kill()
                window.wait()
        status, out, err, _ = command(program, "quit")
        check(status == 0, f"quit of the run: {status} {err}")
        wait_for(lambda: program.proc.poll() is not None, 10, what="the run to end")
        check(program.proc.returncode == 0, f"the run ended with {program.proc.returncode}")


def test(executable):
    window_scenario(executable, bus=True)
    window_scenario(executable, bus=False)
    window_beside_run(executable)


if __name__ == "__main__":
    main(test)
