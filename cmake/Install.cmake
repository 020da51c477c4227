# The program as a desktop application, one set of install rules for both ways it is installed:
#
#   cmake --install <build> --prefix ~/.local      a per-user install (scripts/install does it
#                                                  and can take it away again)
#   cpack --config <build>/CPackConfig.cmake       the Debian package, under /usr
#
# Components: `program` (the executable), `desktop` (the desktop entry, named by the application
# identifier like the program's window class and its notifications' desktop entry; the icon in
# the hicolor sizes, drawn from the interface's logo; the AppStream metainfo) and `debian` (the
# package's copyright, changelog and manual page; only in the package).
include(GNUInstallDirs)

set(TAVRENA_APP_ID "uz.tavrena.restaurant")
set(TAVRENA_PACKAGE_NAME "tavrena-restaurant")
set(TAVRENA_PACKAGE_MAINTAINER "Tavrena <desktop@tavrena.uz>"
    CACHE STRING "Maintainer of the Debian package (name and e-mail address)")
set(TAVRENA_ICON_SOURCE ${PROJECT_SOURCE_DIR}/ui/src/assets/tavrena-icon-256.png)
set(TAVRENA_ICON_SIZES 32 48 64 128 256)
set(_desktop_out ${CMAKE_BINARY_DIR}/desktop)
# The date of this build's release entry; SOURCE_DATE_EPOCH, when set, makes it reproducible.
string(TIMESTAMP TAVRENA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP _release_date_rfc2822 "%a, %d %b %Y 00:00:00 +0000" UTC)

# Installed directories are world-readable whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

install(TARGETS Tavrena-Restaurant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# A stripped install (the Debian package's) also drops the compilers' notes, as Debian's own
# packages do; a plain install keeps the program byte for byte as it was built.
install(CODE "set(_tavrena_objcopy \"${CMAKE_OBJCOPY}\")
              set(_tavrena_program_path \"${CMAKE_INSTALL_BINDIR}/Tavrena-Restaurant\")"
        COMPONENT program)
install(
  CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "${_tavrena_objcopy}" --remove-section=.comment --remove-section=.note
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${_tavrena_program_path}" RESULT_VARIABLE _stripped)
    if(NOT _stripped EQUAL 0)
      message(FATAL_ERROR "objcopy could not strip the program's notes")
    endif()
  endif()
  ]]
  COMPONENT program)

# ---- the icon: every size drawn from the one source image ------------------------------------
find_program(TAVRENA_CONVERT convert)
if(NOT TAVRENA_CONVERT)
  message(FATAL_ERROR "ImageMagick's convert is missing (scripts/setup installs imagemagick)")
endif()
set(_desktop_files "")
foreach(size IN LISTS TAVRENA_ICON_SIZES)
  set(_dir ${_desktop_out}/icons/${size}x${size})
  set(_icon ${_dir}/${TAVRENA_APP_ID}.png)
  add_custom_command(
    OUTPUT ${_icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${TAVRENA_CONVERT} ${TAVRENA_ICON_SOURCE} -filter Lanczos -resize ${size}x${size} -strip
            -define png:exclude-chunks=date,tIME PNG32:${_icon}
    DEPENDS ${TAVRENA_ICON_SOURCE}
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND _desktop_files ${_icon})
  install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT desktop)
endforeach()

# ---- the desktop entry ------------------------------------------------------------------------
# Written when it is installed: Exec names the installed program by its full path, since a
# per-user folder need not be on the desktop session's PATH (under /usr, by its name alone). A
# path with characters the entry's Exec key reserves is quoted as that key wants it.
install(CODE "set(_tavrena_desktop_template \"${PROJECT_SOURCE_DIR}/packaging/${TAVRENA_APP_ID}.desktop.in\")
              set(_tavrena_desktop_staging \"${_desktop_out}/install\")
              set(_tavrena_bindir \"${CMAKE_INSTALL_BINDIR}\")
              set(_tavrena_datadir \"${CMAKE_INSTALL_DATADIR}\")"
        COMPONENT desktop)
install(
  CODE [[
  set(_program "${CMAKE_INSTALL_PREFIX}/${_tavrena_bindir}/Tavrena-Restaurant")
  if(_program MATCHES "[\n\r]")
    message(FATAL_ERROR "The install folder ${CMAKE_INSTALL_PREFIX} holds a line break: "
                        "a desktop entry cannot name a program there")
  endif()
  set(_exec "${_program}")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(_exec "Tavrena-Restaurant")
  elseif(_exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" _exec "${_exec}")
    string(REPLACE "\"" "\\\"" _exec "${_exec}")
    string(REPLACE "`" "\\`" _exec "${_exec}")
    string(REPLACE "$" "\\$" _exec "${_exec}")
    set(_exec "\"${_exec}\"")
  endif()
  # The entry's own string escape comes on top of the Exec quoting; a % is a field code.
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "%" "%%" _exec "${_exec}")
  set(TAVRENA_DESKTOP_EXEC "${_exec}")
  get_filename_component(_name "${_tavrena_desktop_template}" NAME_WLE)
  configure_file("${_tavrena_desktop_template}" "${_tavrena_desktop_staging}/${_name}" @ONLY)
  file(INSTALL "${_tavrena_desktop_staging}/${_name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${_tavrena_datadir}/applications"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  ]]
  COMPONENT desktop)

# ---- the AppStream metainfo ----------------------------------------------------------------------
configure_file(${PROJECT_SOURCE_DIR}/packaging/${TAVRENA_APP_ID}.metainfo.xml.in
               ${_desktop_out}/${TAVRENA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_desktop_out}/${TAVRENA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop)

# ---- what only the Debian package carries --------------------------------------------------------
# Its copyright and changelog, the fonts' notices and the manual page, compressed as Debian keeps
# them.
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${TAVRENA_PACKAGE_NAME})
set(TAVRENA_CHANGELOG_DATE "${_release_date_rfc2822}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${_desktop_out}/debian/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/Tavrena-Restaurant.1 ${_desktop_out}/debian/Tavrena-Restaurant.1
               COPYONLY)
foreach(_name changelog Tavrena-Restaurant.1)
  add_custom_command(
    OUTPUT ${_desktop_out}/debian/${_name}.gz
    COMMAND gzip -9nkf ${_desktop_out}/debian/${_name}
    DEPENDS ${_desktop_out}/debian/${_name}
    VERBATIM)
  list(APPEND _desktop_files ${_desktop_out}/debian/${_name}.gz)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_desktop_out}/debian/changelog.gz
              ${PROJECT_SOURCE_DIR}/ui/licenses/golos-text-OFL.txt ${PROJECT_SOURCE_DIR}/ui/licenses/unbounded-OFL.txt
        DESTINATION ${_docdir} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${_desktop_out}/debian/Tavrena-Restaurant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian
        EXCLUDE_FROM_ALL)

add_custom_target(tavrena-desktop-files ALL DEPENDS ${_desktop_files})

# ---- the Debian package ---------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TAVRENA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${TAVRENA_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrena")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tavrena Restaurant for Linux — restaurant panel desktop client")
# The long description, under the summary; CPack indents it and marks its empty lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The desk client a restaurant's staff keep open all day to work with the
Tavrena food-delivery platform: live orders with a ring and desktop
notifications; accept, reject, mark ready, hand over and cancel orders;
customer receipts and kitchen tickets; the menu, staff accounts, finance
figures and reports.

This system-wide installation is updated by the package manager; the
program's own update does not replace it.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRENA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are the Debian packages of the libraries the program links, as
# dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The session is kept in the desktop's password keyring (the Secret Service); without one on the
# session bus nobody can sign in. Both of these provide it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
set(CPACK_STRIP_FILES ON)
# The install rules see the final prefix (/usr) and write under DESTDIR, so the desktop entry
# is written for /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};desktop;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
