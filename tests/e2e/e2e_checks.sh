# The end-to-end scripts' way of telling what held: sourced by each, after its set-up.
#   pass NAME | fail NAME          one check's outcome, counted
#   check NAME COMMAND [ARGS...]   passes when the command succeeds
#   checks_end TITLE               the count, and the script's exit status
#   within SECONDS COMMAND [ARGS...]
#                                  true as soon as the command succeeds (tried twenty times
#                                  a second), false when it has not within SECONDS
#   ended_within SECONDS PID       the exit status of a background process once it has
#                                  ended; one still running after SECONDS is killed, said so
#                                  on standard error, and gives 124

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

within() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.05
    done
}

not_running() {
    ! kill -0 "$1" 2>/dev/null
}

ended_within() {
    if ! within "$1" not_running "$2"; then
        echo "process $2 still running after $1 s: killed" >&2
        kill -9 "$2" 2>/dev/null
        wait "$2" 2>/dev/null
        return 124
    fi
    wait "$2"
}
