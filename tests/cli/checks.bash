# Sourced by the whole-program test scripts: a private work folder and check().
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() {  # description, command...
    local what=$1; shift
    if "$@"; then echo "ok - $what"; passes=$((passes + 1)); else echo "FAILED - $what"; failures=$((failures + 1)); fi
}
# The closing line the test runners read, and the exit status.
finish() {
    echo "$passes passed, $failures failed"
    exit $((failures > 0))
}
