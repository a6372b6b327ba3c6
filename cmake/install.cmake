# Where `cmake --install` puts the programs and their files, under the usual
# Debian layout of the prefix.
include(GNUInstallDirs)

install(TARGETS zevprog zevctl zevboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The copyright file holds the project's licence with those of the libraries
# the programs link, so LICENSE is not installed beside it.
install(FILES README.md dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog are installed compressed, as Debian's policy
# wants them: at most compression, without the name or time of the file.
set(ZEV_COMPRESSED)
macro(install_compressed source destination)
  get_filename_component(name ${source} NAME)
  set(built ${CMAKE_BINARY_DIR}/compressed/${name})
  add_custom_command(OUTPUT ${built}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${built}
                     COMMAND gzip -9nf ${built}
                     DEPENDS ${source}
                     VERBATIM)
  install(FILES ${built}.gz DESTINATION ${destination})
  list(APPEND ZEV_COMPRESSED ${built}.gz)
endmacro()
# The pages' title lines take the project's version (build/man).
foreach(page zevprog.1 zevctl.1 zevboard.1)
  configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  install_compressed(${CMAKE_BINARY_DIR}/man/${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install_compressed(${CMAKE_SOURCE_DIR}/dist/changelog ${CMAKE_INSTALL_DOCDIR})
add_custom_target(compressed_docs ALL DEPENDS ${ZEV_COMPRESSED})

# udev reads its packaged rules from lib/udev under the prefix, not from the
# multiarch library directory.
install(FILES dist/60-zevprog.rules DESTINATION lib/udev/rules.d)
# bash-completion loads a command's completion from a file named after it.
install(FILES dist/zevctl.bash RENAME zevctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
