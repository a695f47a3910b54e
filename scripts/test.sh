#!/usr/bin/env bash
# The whole test suite: the native build with every suite, the same under
# AddressSanitizer, the concurrency suites under ThreadSanitizer, and the
# Windows module file under wine (skipped, with the packages it needs named,
# where they are missing and cannot be installed). The Pd leg (lanepick~ in
# the real Pd against the renderer) is among the native suites; it must be
# there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --workflow --preset default
echo "test: native suites passed"
ctest --test-dir build/default -L pd --no-tests=error --output-on-failure
echo "test: Pd leg passed"
cmake --workflow --preset asan
echo "test: AddressSanitizer suites passed"
cmake --workflow --preset tsan
echo "test: ThreadSanitizer suites passed"
bash windows/test-leg.sh build/default
