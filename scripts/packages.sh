# Sourced by the test legs. A leg lists the Debian packages it needs in the
# array requirements, each entry PACKAGE:FILE or PACKAGE:ARCH:FILE, FILE being
# one that the package installs.

# The packages of requirements whose file is missing, one a line.
missing_packages() {
  local entry
  for entry in "${requirements[@]}"; do
    [ -e "${entry##*:}" ] || echo "${entry%:*}"
  done
}
