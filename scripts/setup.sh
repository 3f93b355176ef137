# Sourced by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev libgl-dev
  libgif-dev libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libjpeg-dev libfontconfig-dev libcurl4-openssl-dev
  libssl-dev curl  # the download tests' TLS servers; the download benchmark's peer
  libspng-dev libdeflate-dev  # peers of the PNG benchmark only
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-dejavu-extra
  unrtf chromium xvfb xauth
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cd "$ROOT"
# The CI build treats warnings as errors.
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
cmake --preset default -DKELVO_WERROR="$WERROR" >/dev/null
cmake --build --preset default -j"$(nproc)"
