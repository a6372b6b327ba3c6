# Where `cmake --install` puts the programs and their files, under the usual
# Debian layout of the prefix.
include(GNUInstallDirs)

install(TARGETS zevprog zevctl zevboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages are installed compressed, as Debian's policy wants them.
set(ZEV_MAN_PAGES zevprog.1 zevctl.1 zevboard.1)
set(ZEV_MAN_BUILT)
foreach(page ${ZEV_MAN_PAGES})
  set(built ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${built}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${page} ${built}
                     COMMAND gzip -9nf ${built}
                     DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
                     VERBATIM)
  list(APPEND ZEV_MAN_BUILT ${built}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${ZEV_MAN_BUILT})
install(FILES ${ZEV_MAN_BUILT} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# udev reads its packaged rules from lib/udev under the prefix, not from the
# multiarch library directory.
install(FILES dist/60-zevprog.rules DESTINATION lib/udev/rules.d)
# bash-completion loads a command's completion from a file named after it.
install(FILES dist/zevctl.bash RENAME zevctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
