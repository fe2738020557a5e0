# The companion's messages in the user's language: gettext's functions (in the C library on
# Linux) to look them up, msgfmt to build the catalogue. Where either is missing (the Windows
# cross build) every message stays English.
set(SONIKOR_GETTEXT OFF)
if(NOT WIN32)
  find_package(Intl)
  find_program(SONIKOR_MSGFMT msgfmt)
  if(Intl_FOUND AND SONIKOR_MSGFMT)
    set(SONIKOR_GETTEXT ON)
  else()
    message(STATUS "gettext (libintl and msgfmt) not found: the companion speaks English only "
      "(apt-get install gettext, tools/setup.sh)")
  endif()
endif()
# The languages of the catalogue: cli/po/LANG.po each.
set(SONIKOR_LANGUAGES pl)
# Where a build keeps its catalogues: beside bin/, as an installed tree has them under the prefix.
set(SONIKOR_BUILD_LOCALEDIR ${PROJECT_BINARY_DIR}/share/locale)
