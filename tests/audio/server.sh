#!/usr/bin/env bash
# A private sound server with one null sink "t" (the default), for tests and the bench.
#
#   server.sh start pulseaudio|pipewire DIR   start it with DIR as its runtime folder; returns
#                                             once clients can connect and the sink exists
#   server.sh stop DIR                        stop whatever start started there
#   server.sh hold|release DIR                an output that wakes late: from hold to release
#                                             the sink plays nothing and keeps what it is given
#
# Clients reach it with XDG_RUNTIME_DIR=DIR. Exit status 77: this kind of server cannot run here.
# With TOLLVANE_SERVER_OWNER=PID, the servers end when that process does, also when it is killed
# and never calls stop (a test that ctest ends at its timeout): a watcher outside its process
# tree stops them.
set -uo pipefail

cmd=$1
case $cmd in
start)
    kind=$2 dir=$3
    mkdir -p "$dir" && chmod 700 "$dir"
    # Made before any client runs: pipewire-pulse fails to start when the readiness check's
    # pactl creates it between the server's stat() and its mkdir().
    mkdir -p -m 700 "$dir/pulse"
    export XDG_RUNTIME_DIR=$dir HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
    unset DBUS_SESSION_BUS_ADDRESS PULSE_SERVER
    : >"$dir/pids"
    echo "$kind" >"$dir/kind"
    spawn() { "$@" >>"$dir/server.log" 2>&1 & echo $! >>"$dir/pids"; }
    case $kind in
    pulseaudio)
        command -v pulseaudio >/dev/null || exit 77
        spawn pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
            -L "module-null-sink sink_name=t" -L module-native-protocol-unix
        ;;
    pipewire)
        for tool in pipewire pipewire-pulse wireplumber dbus-daemon; do
            command -v $tool >/dev/null || { echo "no $tool" >&2; exit 77; }
        done
        # WirePlumber, which links streams to sinks, needs a session bus.
        dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
            3>"$dir/bus" 4>>"$dir/pids" 2>>"$dir/server.log" || exit 77
        export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus")
        # Its graph's nodes at debug level: each cycle the graph did not finish in time is logged
        # ("graph not finished"; "graph xrun" from PipeWire 1.0 on), which the tests read to tell
        # a starved server from a player that lost samples. Their times are on the monotonic
        # clock, as the tests' are: PipeWire 1.x logs the time of day unless told.
        PIPEWIRE_DEBUG=2,pw.node:4 PIPEWIRE_LOG_TIMESTAMP=monotonic spawn pipewire
        tail -n1 "$dir/pids" >"$dir/graph"
        for ((i = 0; i < 200; i++)); do [[ -S $dir/pipewire-0 ]] && break; sleep 0.05; done
        spawn wireplumber
        spawn pipewire-pulse
        ;;
    *) echo "unknown server $kind" >&2; exit 2 ;;
    esac
    if [[ -n ${TOLLVANE_SERVER_OWNER:-} ]]; then
        setsid -f "$0" watch "$TOLLVANE_SERVER_OWNER" "$dir" </dev/null >/dev/null 2>&1
    fi
    # Ready means: a client connects, the sink is there and is the default.
    for ((i = 0; i < 400; i++)); do
        if pactl info >/dev/null 2>&1; then
            if [[ $kind == pipewire ]] && ! pactl list short sinks 2>/dev/null | grep -q $'\tt\t'; then
                [[ -f $dir/sink-loaded ]] || { pactl load-module module-null-sink sink_name=t >/dev/null && touch "$dir/sink-loaded"; }
            fi
            if pactl list short sinks 2>/dev/null | grep -q $'\tt\t'; then
                pactl set-default-sink t 2>/dev/null
                [[ $(pactl get-default-sink 2>/dev/null) == t ]] && exit 0
            fi
        fi
        sleep 0.05
    done
    echo "the $kind server did not become ready; its log:" >&2
    cat "$dir/server.log" >&2
    exit 1
    ;;
stop)
    dir=$2
    [[ -f $dir/pids ]] || exit 0
    mapfile -t pids < <(tac "$dir/pids")
    # CONT: a held server ends too.
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; kill -CONT "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null
    done
    rm -f "$dir/pids" "$dir/sink-loaded" "$dir/kind" "$dir/graph"
    ;;
watch)
    # Until the owner ends, then as stop. Started by start, outside the owner's process tree.
    owner=$2 dir=$3
    tail --pid="$owner" -f /dev/null
    exec "$0" stop "$dir"
    ;;
hold | release)
    # PulseAudio suspends the sink as for a device that sleeps. PipeWire does not suspend a sink
    # that is being recorded (pactl suspend-sink leaves it running, and a sound plays at once);
    # there the graph itself, the pipewire process that drives the sink, is stopped, so nothing
    # is played until it runs again. pipewire-pulse, which the player talks to, runs on.
    dir=$2
    export XDG_RUNTIME_DIR=$dir
    case $(cat "$dir/kind") in
    pulseaudio) pactl suspend-sink t "$([[ $cmd == hold ]] && echo 1 || echo 0)" ;;
    pipewire) kill "-$([[ $cmd == hold ]] && echo STOP || echo CONT)" "$(cat "$dir/graph")" ;;
    esac
    ;;
*) echo "usage: $0 start KIND DIR | stop DIR | hold DIR | release DIR | watch PID DIR" >&2; exit 2 ;;
esac
