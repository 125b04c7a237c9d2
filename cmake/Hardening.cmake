# Debian's hardening flags (dpkg-buildflags with hardening=+all) for everything
# built here, so the packaged /usr/bin/jxc passes lintian's hardening checks:
#   - stack protector and format-string checks;
#   - fortified libc calls where the optimiser runs (glibc only checks with
#     optimisation; under the sanitizers they would only get in their way);
#   - position-independent executables;
#   - full RELRO: the dynamic linker binds every symbol at start (-z now) and
#     then makes the relocated tables read-only (-z relro).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT JXC_SANITIZE AND NOT JXC_FUZZ)
  # -U first: a toolchain that defines its own level would otherwise warn.
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Warnings as errors for the project's own code (CI sets it: scripts/build.sh
# with CI=true). Headers of Qt and the other libraries come in as system
# includes of imported targets, so their warnings stay out of it.
option(JXC_WERROR "Treat compiler warnings as errors" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${JXC_WERROR})
