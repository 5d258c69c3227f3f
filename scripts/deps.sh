# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by scripts/run and scripts/test.
CORVANE_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev
  googletest libgtest-dev libgmock-dev
  fonts-dejavu-core
  locales # the sources of the decimal-comma locale the tests make (tests/CMakeLists.txt)
  clang libclang-rt-14-dev # the fuzz build only (scripts/fuzz)
)

corvane_install_deps() {
  local missing=()
  local p
  for p in "${CORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}
