# Sourced by the build scripts: compiler cache settings that let every clone share one cache.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
jobs="${VESSIK_JOBS:-$(nproc)}"
