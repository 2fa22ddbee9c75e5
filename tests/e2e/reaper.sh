#!/usr/bin/env bash
# reaper.sh PID MARK DIR: once PID has ended, ends every process still carrying MARK in its
# environment, unmounts what is mounted under DIR and removes DIR. lib.sh starts it outside the
# test's process tree, so it outlives a script that ctest kills at its timeout: ctest's SIGKILL
# reaches the script's own descendants only, not the servers that have left them (a sound server
# whose starter ended, a forked session bus), and the script's own cleanup never runs.
set -u
pid=$1 mark=$2 dir=$3
tail --pid="$pid" -f /dev/null
left=()
for environ in /proc/[0-9]*/environ; do
    grep -qzx -- "$mark" "$environ" 2>/dev/null || continue
    p=${environ#/proc/}
    left+=("${p%/environ}")
done
if ((${#left[@]})); then
    kill -TERM "${left[@]}" 2>/dev/null
    kill -CONT "${left[@]}" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
        kill -0 "${left[@]}" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "${left[@]}" 2>/dev/null
fi
if [[ -d $dir ]]; then
    findmnt -rn -o TARGET | grep -F -- "$dir/" | sort -r | xargs -r -d '\n' umount -l 2>/dev/null
    chmod -R u+w "$dir" 2>/dev/null
    rm -rf --one-file-system "$dir"
fi
exit 0
