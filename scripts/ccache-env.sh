# Sourced by the build scripts: compile through ccache when it is installed. Paths inside the
# checkout are hashed relative to it, so clones in different folders share one cache.
ccache_cmake_args=()
if command -v ccache >/dev/null; then
  ccache_cmake_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
