# Install layout and the Debian package.
#
# The programs live together in one program folder, <prefix>/lib/orbitra-cargabal,
# with links in bin/. Installed there by root, the programs find the system
# settings file from that folder: /etc/orbitra-cargabal for the /usr prefix,
# <prefix>/etc/orbitra-cargabal for any other (comum/Locais.cpp, same rule).
include(GNUInstallDirs)
set(ORBITRA_PASTA_PROGRAMA "lib/orbitra-cargabal")

install(TARGETS cargabal_cli RUNTIME DESTINATION ${ORBITRA_PASTA_PROGRAMA})
set(ORBITRA_LINKS cargabal)
if(TARGET OrbitraCargaBal)
  install(TARGETS OrbitraCargaBal RUNTIME DESTINATION ${ORBITRA_PASTA_PROGRAMA})
  list(APPEND ORBITRA_LINKS OrbitraCargaBal)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/orbitra-cargabal.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/orbitra-cargabal.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
foreach(programa IN LISTS ORBITRA_LINKS)
  install(CODE "
    set(destino \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${destino}\")
    file(CREATE_LINK \"../${ORBITRA_PASTA_PROGRAMA}/${programa}\" \"\${destino}/${programa}\" SYMBOLIC)
  ")
endforeach()

# The system settings file, every key commented with its default. The prefix
# is the one of the install run (cmake --install --prefix, or the package's
# /usr under its staging DESTDIR), not the one configured.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(etc /etc)
  else()
    set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/arquivo.ini\"
       DESTINATION \"\${etc}/orbitra-cargabal\"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")

# The triggers that notify `cargabal exportar --acompanhar --canal`.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/notificacao.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/orbitra-cargabal)

# The service that keeps the load current, installed disabled. Its ExecStart
# names the program of the install run's prefix; systemd reads units from
# /usr/lib/systemd/system and /usr/local/lib/systemd/system.
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/packaging/orbitra-cargabal-exportar.service.in\" unidade)
  string(REPLACE \"@CARGABAL@\" \"\${CMAKE_INSTALL_PREFIX}/${ORBITRA_PASTA_PROGRAMA}/cargabal\"
         unidade \"\${unidade}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/systemd/orbitra-cargabal-exportar.service\" \"\${unidade}\")
  file(INSTALL \"${PROJECT_BINARY_DIR}/systemd/orbitra-cargabal-exportar.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbitra-cargabal)
set(CPACK_PACKAGE_VENDOR "Orbitra")
set(CPACK_PACKAGE_CONTACT "Orbitra <suporte@orbitra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arquivos de carga de balanças a partir do cadastro de produtos")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The library dependencies are read from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening the updater goes through the desktop's default handler.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# An administrator's edits of the system settings survive upgrades.
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "/etc/orbitra-cargabal/arquivo.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
include(CPack)
