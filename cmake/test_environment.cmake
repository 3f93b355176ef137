# Read by ctest before it runs any test of this build (the root folder's TEST_INCLUDE_FILES), so
# that `ctest` in the build folder runs every test as CI does: offscreen, and the browser engine
# without its sandbox (which cannot start as root) and without a GPU. A value already in the
# environment is kept.
if(NOT DEFINED ENV{QT_QPA_PLATFORM})
  set(ENV{QT_QPA_PLATFORM} "offscreen")
endif()
if(NOT DEFINED ENV{QTWEBENGINE_CHROMIUM_FLAGS})
  set(ENV{QTWEBENGINE_CHROMIUM_FLAGS} "--no-sandbox --disable-gpu")
endif()
if(NOT DEFINED ENV{QTWEBENGINE_DISABLE_SANDBOX})
  set(ENV{QTWEBENGINE_DISABLE_SANDBOX} "1")
endif()
# The download tests' servers listen on this machine: a proxy named in the environment would get their
# requests. The test that wants a proxy names its own.
foreach(proxy http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY)
  unset(ENV{${proxy}})
endforeach()
# Qt keeps a runtime folder, and makes it in the temporary folder when the session names none:
# the tests' one lies in the build folder (ctest reads this file there), so that they leave
# nothing in the temporary folder.
if(NOT DEFINED ENV{XDG_RUNTIME_DIR})
  file(REAL_PATH "." build_dir)
  set(ENV{XDG_RUNTIME_DIR} "${build_dir}/test-runtime")
endif()
