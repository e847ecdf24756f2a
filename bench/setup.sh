#!/bin/bash
# What bench/floor_bench.sh compares with that the tests do not need: slock,
# the fastest of the lockers, from suckless-tools.
set -eu
command -v slock >/dev/null && exit 0
if [ "$(id -u)" = 0 ]; then
    apt-get install -y suckless-tools
else
    sudo apt-get install -y suckless-tools
fi
