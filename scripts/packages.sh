# Sourced by the test legs, which define say. A leg lists the Debian packages
# it needs in the array requirements, each entry PACKAGE:FILE or
# PACKAGE:ARCH:FILE, FILE being one that the package installs.

# The packages of requirements whose file is missing, one a line.
missing_packages() {
  local entry
  for entry in "${requirements[@]}"; do
    [ -e "${entry##*:}" ] || echo "${entry%:*}"
  done
}

# Installs the missing packages as root with apt-get, reading apt's lists
# again when an install fails or when prepare_install, a function the leg may
# define and that runs first, prints yes. Without the right to install, says
# what the leg needs and how to install it (the commands before apt-get
# install are $1) and exits 0: the leg is skipped. Still missing after
# installing: exits 1.
require_packages() {
  local before=${1:-} missing update=no entry all
  missing=$(missing_packages | paste -sd ' ')
  [ -n "$missing" ] || return 0
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    all=$(for entry in "${requirements[@]}"; do echo "${entry%:*}"; done | paste -sd ' ')
    say "skipped: it needs the Debian packages $missing (all it uses: $all)"
    say "install them as root with: ${before}apt-get install $missing"
    exit 0
  fi
  say "installing $missing"
  export DEBIAN_FRONTEND=noninteractive
  if declare -F prepare_install >/dev/null; then update=$(prepare_install); fi
  # shellcheck disable=SC2086
  if [ "$update" = yes ] || ! apt-get install -y --no-install-recommends $missing; then
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
  fi
  missing=$(missing_packages | paste -sd ' ')
  if [ -n "$missing" ]; then
    say "FAILED: still missing after installing: $missing"
    exit 1
  fi
}
