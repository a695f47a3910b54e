#!/usr/bin/env bash
# The whole test suite: the native build with every suite, the same under
# AddressSanitizer, the concurrency suites under ThreadSanitizer, the perform
# suites and the thread stress under RealtimeSanitizer, the fuzz targets
# (their corpus replayed, then a bounded fuzz run each), and the Windows
# module file under wine with lanepick~ in Pd for Windows, float and pd64
# (skipped, with the packages it needs named, where they are missing and
# cannot be installed). The Pd leg (lanepick~ and mcs.lanepick~ in the real
# Pd 0.53, Pd 0.55 and pd64 against the renderer) is among the native suites;
# it must be there. Last, the aarch64 leg: the cross build's audio suites and
# renderer under qemu, and its Pd externals in the arm64 Pds under qemu, their
# renders and recordings byte for byte against the native ones (skipped the
# same way). Then the package for Pd's package manager, of every external the
# legs built: read by the package manager's own code and found by each Pd.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/format.sh
mkdir -p build
cmake --workflow --preset default | tee build/default-workflow.log
echo "test: native suites passed"
# The Pd leg ran among them: ctest's summary counts the tests of label pd.
pd_tests=$(sed -nE 's/^pd +=.*\(([0-9]+) tests?\)$/\1/p' build/default-workflow.log)
if [ "${pd_tests:-0}" -eq 0 ]; then
  echo "test: FAILED: the native suites ran no test of the Pd leg (label pd)"
  exit 1
fi
echo "test: Pd leg passed ($pd_tests tests)"
cmake --workflow --preset asan
echo "test: AddressSanitizer suites passed"
cmake --workflow --preset tsan
echo "test: ThreadSanitizer suites passed"
cmake --workflow --preset rtsan
echo "test: RealtimeSanitizer suites passed"
cmake --workflow --preset fuzz
grep -E '^([0-9]+/[0-9]+ Test: |Done [0-9]+ runs|stat::(new_units_added|peak_rss_mb))' \
  build/fuzz/Testing/Temporary/LastTest.log || true
echo "test: fuzz targets replayed their corpus and ran without a finding"
bash scripts/windows-leg.sh build/default
bash scripts/aarch64-leg.sh build/default
bash scripts/deken-package.sh build/default
bash tests/deken/deken_package_test.sh build/default
