# The end-to-end scripts' way of telling what held: sourced by each, after its set-up.
#   pass NAME | fail NAME          one check's outcome, counted
#   check NAME COMMAND [ARGS...]   passes when the command succeeds
#   checks_end TITLE               the count, and the script's exit status

failures=0
passes=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
    passes=$((passes + 1))
}

check() {
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}

checks_end() {
    echo "$1: $passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
