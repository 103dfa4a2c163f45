#!/usr/bin/env bash
# Runs the benchmark binary; extra benchmark flags may follow the build folder. Then, when a
# virtual X server is at hand, the windowed render benchmark (frames per second at 1280x720).
set -euo pipefail
build=${1:-build}; shift || true
"$build/bin/benchmarks" "$@"
if [ -x "$build/bin/render_window_bench" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo
    echo "Windowed rendering (xvfb-run, Mesa, 4 rasteriser threads):"
    LP_NUM_THREADS=${LP_NUM_THREADS:-4} xvfb-run -a -s "-screen 0 1280x720x24" "$build/bin/render_window_bench"
  else
    echo "render_window_bench skipped: xvfb-run is not installed"
  fi
fi
