# The installed client and its Debian package (`cpack -G DEB` in the build
# folder gives jxc_<version>_<arch>.deb):
#   bin/jxc, the desktop entry, hicolor icons, AppStream metadata, the manual
#   page, the administrator's schema scripts in share/<id>/schema, the
#   Debian copyright and changelog, the README (the manual, with the demo
#   accounts) and README.Debian (where each user's files live and that
#   purging keeps them).
# The version comes from project() alone: the generated jxc_version.h gives it
# to the sources, and the package, metadata and changelog take it from here.
include(GNUInstallDirs)

set(JXC_APP_ID cn.jxc.Client)
set(JXC_DEVELOPER "jxc maintainers")
set(JXC_MAINTAINER "jxc maintainers <maintainers@jxc.example>" CACHE STRING
    "Maintainer field of the Debian package and its changelog")
set(JXC_HOMEPAGE "https://jxc.example" CACHE STRING
    "Project site; the AppStream screenshot is <homepage>/screenshots/main.png")
set(JXC_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${JXC_APP_ID})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- the version and install layout, for the sources ------------------------
# An installed client recognises itself by its data folder seen from bin/.
file(RELATIVE_PATH JXC_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/${JXC_APP_ID})
set(jxc_generated ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/packaging/jxc_version.h.in ${jxc_generated}/jxc_version.h @ONLY)
# On the lowest layer, so every layer may include "jxc_version.h"; the logo
# tool draws the version too but links no layer.
target_include_directories(jxc_core PUBLIC ${jxc_generated})
target_include_directories(jxc_render_logo PRIVATE ${jxc_generated})

# A copy run from the build folder is the portable one: build/jxc, with its
# config.ini and demo database beside it (scripts/run.sh, scripts/screenshots.sh).
set_target_properties(jxc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# --- generated files --------------------------------------------------------
# Dates of the changelog and the AppStream release; SOURCE_DATE_EPOCH pins them.
string(TIMESTAMP JXC_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP JXC_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP JXC_COPYRIGHT_YEAR "%Y" UTC)
set(jxc_pkg ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${JXC_APP_ID}.metainfo.xml.in
               ${jxc_pkg}/${JXC_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${jxc_pkg}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${jxc_pkg}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/jxc.1.in ${jxc_pkg}/jxc.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/README.Debian.in ${jxc_pkg}/README.Debian @ONLY)

# Debian wants the changelog and the manual page compressed at maximum and
# without a time stamp in the gzip header.
find_program(JXC_GZIP gzip REQUIRED)
set(jxc_gz_outputs)
foreach(name changelog jxc.1)
  add_custom_command(OUTPUT ${jxc_pkg}/${name}.gz
                     COMMAND ${JXC_GZIP} -9nkf ${jxc_pkg}/${name}
                     DEPENDS ${jxc_pkg}/${name} VERBATIM)
  list(APPEND jxc_gz_outputs ${jxc_pkg}/${name}.gz)
endforeach()
# Documentation over 4 kB is compressed too (Debian policy 12.3).
add_custom_command(OUTPUT ${jxc_pkg}/README.md.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${jxc_pkg}/README.md
                   COMMAND ${JXC_GZIP} -9nf ${jxc_pkg}/README.md
                   DEPENDS ${CMAKE_SOURCE_DIR}/README.md VERBATIM)
list(APPEND jxc_gz_outputs ${jxc_pkg}/README.md.gz)

# The bitmap icons are rendered from the SVG (librsvg2-bin, scripts/packages.txt).
set(JXC_ICON_SIZES 16 24 32 48 64 128 256)
find_program(JXC_RSVG_CONVERT rsvg-convert)
set(jxc_icon_outputs)
if(JXC_RSVG_CONVERT)
  foreach(size IN LISTS JXC_ICON_SIZES)
    set(png ${jxc_pkg}/icons/${size}/${JXC_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${jxc_pkg}/icons/${size}
                       COMMAND ${JXC_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                               ${CMAKE_SOURCE_DIR}/packaging/${JXC_APP_ID}.svg
                       DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${JXC_APP_ID}.svg VERBATIM)
    list(APPEND jxc_icon_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found: the package gets the scalable icon only")
endif()
add_custom_target(jxc_package_files ALL DEPENDS ${jxc_gz_outputs} ${jxc_icon_outputs})

# --- install rules ----------------------------------------------------------
install(TARGETS jxc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${JXC_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${JXC_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${jxc_pkg}/${JXC_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${jxc_pkg}/jxc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB jxc_schema_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/db/schema/*.sql)
# The server scripts seed banben with the release the clients check against;
# being plain SQL they cannot include the version, so a stale seed stops here.
string(REPLACE "." "\\." jxc_version_pattern "'${PROJECT_VERSION}'")
foreach(script IN LISTS jxc_schema_scripts)
  file(STRINGS ${script} seeds REGEX "banben.*[Vv][Aa][Ll][Uu][Ee][Ss]")
  foreach(seed IN LISTS seeds)
    if(NOT seed MATCHES "${jxc_version_pattern}")
      message(FATAL_ERROR "${script} seeds banben with another release than ${PROJECT_VERSION}: ${seed}")
    endif()
  endforeach()
endforeach()
install(FILES ${jxc_schema_scripts} DESTINATION ${JXC_DATA_DIR}/schema)
install(FILES ${jxc_pkg}/copyright ${jxc_pkg}/changelog.gz ${jxc_pkg}/README.md.gz
              ${jxc_pkg}/README.Debian DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package -----------------------------------------------------
set(CPACK_PACKAGE_NAME jxc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${JXC_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${JXC_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "storeroom client: stock-out, stock-in and ledgers")
set(CPACK_PACKAGE_DESCRIPTION
    "Desktop client (进销存管理系统) for the storerooms of a small company: operators\n"
    "log in, issue goods to projects, receive goods, search both ledgers, keep\n"
    "project lists, export results to .xlsx and print issue sheets, all against\n"
    "one SQL database: an embedded SQLite file by default, or SQL Server or\n"
    "PostgreSQL through ODBC.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${JXC_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Linked libraries are found by dpkg-shlibdeps; the list below holds what is
# opened at run time: libcurl and libxlsxwriter (dlopen on first use), the Qt
# SQL drivers, the CJK font of the windows and Qt's Chinese translation.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4, libxlsxwriter4, libqt6sql6-sqlite, libqt6sql6-odbc, libqt6charts6, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
