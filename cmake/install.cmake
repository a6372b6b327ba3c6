# Where `cmake --install` puts the programs and their files, under the usual
# Debian layout of the prefix.
include(GNUInstallDirs)

install(TARGETS zevprog zevctl zevboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES man/zevprog.1 man/zevctl.1 man/zevboard.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# udev reads its packaged rules from lib/udev under the prefix, not from the
# multiarch library directory.
install(FILES dist/60-zevprog.rules DESTINATION lib/udev/rules.d)
# bash-completion loads a command's completion from a file named after it.
install(FILES dist/zevctl.bash RENAME zevctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
