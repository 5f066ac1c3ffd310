# Sourced by the build scripts. Compiled objects are cached outside the checkout, so a fresh
# clone or another work tree on this machine rebuilds only what changed. Paths are taken
# relative to the tree, so two trees share hits. Sets `launcher` to the CMake arguments.
# $1: the cache's name (the sanitized build keeps its own).
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${NOLVEA_CCACHE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/nolvea}/${1:-ccache}
  export CCACHE_BASEDIR=$here
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  # Not depend mode: it saves a cold build little, and a fresh clone in another folder finds
  # most of its hits only by the preprocessed source, which depend mode never looks at.
  # A precompiled header differs in every build folder, so objects built with it never hit
  # across clones; measured, it saved nothing on the heavy files anyway.
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON)
fi
