#!/bin/sh
# The window benchmark under Xvfb with software GL (llvmpipe), no vsync, pinned to a few cores
# so that other work on the machine disturbs it less:
#   bench/window_bench.sh [BUILD_DIR] [CORES] [window_bench options...]
# e.g. bench/window_bench.sh build/bench 0-3 --crowds 0,1000,5000,12000
set -eu
build=${1:-build/bench}
cores=${2:-0-3}
[ $# -ge 2 ] && shift 2 || shift $#
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores $cores, $(nproc) online"
LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe exec taskset -c "$cores" \
  xvfb-run -a -s "-screen 0 1200x2000x24" "$build/bench/window_bench" "$@"
