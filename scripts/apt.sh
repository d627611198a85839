# Sourced by the set-up scripts: `need PKG` notes a Debian package that is not
# installed yet, and `install_needed` installs all the noted ones at once.
want=()
# Not `dpkg -s`: it also succeeds for a removed package whose config files remain.
need() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ] || want+=("$1"); }
install_needed() {
  [ ${#want[@]} -gt 0 ] || return 0
  echo "installing: ${want[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${want[@]}" >/dev/null
  want=()
}
