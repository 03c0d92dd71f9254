#!/usr/bin/env bash
# quillory loads no window library; it starts quillory-window, found beside its own
# executable and nowhere else, and says so when that program is missing.
set -u
quillory=$1
build=$(cd "$(dirname "$quillory")" && pwd)
window=$build/quillory-window
source "$(dirname "$0")/checks.bash"

# Linked libraries, and every library the loader would bring in with them.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
loaded() { ldd "$1" | awk '{ print $1 }'; }
window_libraries='^(libQt6|libGL|libOpenGL|libEGL|libX|libxcb|libxkb|libwayland)'
needed "$quillory" > "$work/needed"
check "quillory's NEEDED entries name libraries" test -s "$work/needed"
check "quillory links no Qt, X, GL or Wayland library" bash -c "! grep -Eq '$window_libraries' '$work/needed'"
loaded "$quillory" > "$work/loaded"
check "nor does any library it loads" bash -c "! grep -Eq '$window_libraries' '$work/loaded'"
grep -E "$window_libraries" "$work/needed" "$work/loaded"
check "quillory-window is built beside quillory" test -x "$window"
check "quillory-window links Qt Widgets" grep -qx 'libQt6Widgets.so.6' <(needed "$window")

# A private profile, runtime folder (the single-instance socket) and state.
session=$work/session
mkdir -m 700 "$session" "$session/runtime"
window_env=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$session/config"
            XDG_RUNTIME_DIR="$session/runtime" XDG_STATE_HOME="$session/state" HOME="$session")
# The program a process runs once it has become the window program, or the last one
# it ran if that does not happen within 10 s.
running_program() {
    local pid=$1 exe=
    for _ in $(seq 100); do
        exe=$(readlink "/proc/$pid/exe" 2> /dev/null) || break
        [ "$exe" = "$window" ] && break
        sleep 0.1
    done
    echo "$exe"
}
alive() { kill -0 "$1" 2> /dev/null; }
stop() { kill "$1" 2> /dev/null; wait "$1" 2> /dev/null; }

# The window program is found through the executable's own place: a symbolic link, a
# name given as argv[0] or a folder early in PATH, each holding a planted
# quillory-window, are never where it is looked for.
planted=$work/planted
mkdir "$planted"
printf '#!/bin/sh\ntouch "%s/ran"\n' "$planted" > "$planted/quillory-window"
chmod 755 "$planted/quillory-window"
ln -s "$quillory" "$planted/quillory"
# Run in the background, it becomes the process whose id $! gives.
start_as() {  # how: started through a link, as a planted argv[0], or by name on PATH
    case $1 in
        link) exec "${window_env[@]}" "$planted/quillory" ;;
        argv0) exec "${window_env[@]}" bash -c 'exec -a "$1" "$2"' start "$planted/quillory" "$quillory" ;;
        path) exec "${window_env[@]}" PATH="$planted:$PATH" quillory ;;
    esac
}
for how in link argv0 path; do
    rm -f "$planted/ran"
    start_as "$how" > "$work/out" 2> "$work/err" &
    pid=$!
    check "started $how: the window program is the built one" test "$(running_program $pid)" = "$window"
    check "started $how: it is still running (the window is open)" alive $pid
    stop $pid
    check "started $how: the planted program never ran" test ! -e "$planted/ran"
    check "started $how: no message about the window program" bash -c "! grep -q 'window program' '$work/err'"
done

# The arguments go on as they were, argv[0] with them (the window's name in messages
# and its window class). A second start hands its file to the window so started.
"${window_env[@]}" "$quillory" > "$work/out" 2> "$work/err" &
pid=$!
check "the launcher becomes the window program, same process" test "$(running_program $pid)" = "$window"
check "argv[0] is unchanged" test "$(tr '\0' '\n' < "/proc/$pid/cmdline" | head -n 1)" = "$quillory"
for _ in $(seq 100); do [ -S "$session/runtime/quillory.socket" ] && break; sleep 0.1; done
check "the window listens for a second start" test -S "$session/runtime/quillory.socket"
printf 'handed over\n' > "$work/second.txt"
timeout 20 "${window_env[@]}" "$quillory" "$work/second.txt" > /dev/null 2>&1
check "a second start hands its file over and ends with status 0" test $? -eq 0
stop $pid

# A copy of quillory without its window program: batch runs work, the window is
# refused with the program's path and the reason, status 1.
alone=$work/alone
mkdir "$alone"
cp "$quillory" "$alone/quillory"
mkdir "$work/tree" && printf 'abc' > "$work/tree/a.txt"
printf '[Options]\nReportFile=%s\nFLBaseDirectory=%s\n' "$work/report.txt" "$work/tree" > "$work/fl.ini"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$alone/quillory" -run "$work/fl.ini" > /dev/null 2> "$work/err"
check "alone: -run writes its report" test $? -eq 0 -a -s "$work/report.txt"
check "alone: the report lists the file" grep -q 'a\.txt' "$work/report.txt"
"$alone/quillory" --version > "$work/out"
check "alone: --version works" grep -q '^quillory [0-9]' "$work/out"

# What stands in the window program's place: nothing, a file that may not be run, a
# file that is no program. Each locale names the path; C gives the exact line.
cases=(
    "missing|No such file or directory"
    "not executable|Permission denied"
    "no program|Exec format error"
)
for case in "${cases[@]}"; do
    what=${case%%|*} reason=${case#*|}
    rm -f "$alone/quillory-window"
    case $what in
        "not executable") printf '#!/bin/sh\n' > "$alone/quillory-window"; chmod 644 "$alone/quillory-window" ;;
        "no program") printf '\177ELF nonsense' > "$alone/quillory-window"; chmod 755 "$alone/quillory-window" ;;
    esac
    for locale in C de_DE.UTF-8; do
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=$locale DISPLAY=:99 "$alone/quillory" > "$work/out" 2> "$work/err"
        status=$?
        check "$what ($locale): status 1" test $status -eq 1
        check "$what ($locale): nothing on stdout" test ! -s "$work/out"
        check "$what ($locale): one line naming the program" \
            test "$(wc -l < "$work/err")" -eq 1 -a "$(grep -c "^quillory: cannot start the window program $alone/quillory-window: " "$work/err")" -eq 1
        [ $locale = C ] && check "$what (C): the reason" \
            test "$(cat "$work/err")" = "quillory: cannot start the window program $alone/quillory-window: $reason"
    done
done
# Without a display the missing program is never looked for.
rm -f "$alone/quillory-window"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$alone/quillory" 2> "$work/err"
check "alone, no display: the usual message, status 1" \
    test $? -eq 1 -a "$(cat "$work/err")" = "quillory: no display (DISPLAY/WAYLAND_DISPLAY unset); use -run SETTINGS for a report without a window"

# Started by itself, the window program does all that quillory does.
rm -f "$work/report.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$window" -run "$work/fl.ini" > /dev/null 2>&1
check "quillory-window -run writes the report" test $? -eq 0 -a -s "$work/report.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$window" 2> "$work/err"
check "quillory-window without a display: the usual message, status 1" \
    test $? -eq 1 -a "$(cat "$work/err")" = "quillory: no display (DISPLAY/WAYLAND_DISPLAY unset); use -run SETTINGS for a report without a window"
finish
