#!/usr/bin/env bash
# The whole test suite: the native build with every suite, the same under
# AddressSanitizer, the concurrency suites under ThreadSanitizer, and the
# Windows module file under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --workflow --preset default
cmake --workflow --preset asan
cmake --workflow --preset tsan
bash windows/test-leg.sh build/default
