#!/usr/bin/env bash
# Runs the benchmark binary; extra benchmark flags may follow the build folder.
set -euo pipefail
build=${1:-build}; shift || true
"$build/bin/benchmarks" "$@"
