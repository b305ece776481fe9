# cmake --install build --prefix DIR puts into DIR/bin what build/bin holds: the programs and every
# file they take from their own folder (the service program the launcher starts, the mail and
# debug-help libraries, the schema file, sc, the editor's version file, and a crashpost placed
# there), so that the installed programs find each other as the built ones do.

include(GNUInstallDirs)
set(QV_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})

install(TARGETS qv_service qv_service_program sc qv_configuration_wizard qv_service_configurator
                qv_mailstack dbghelp
        RUNTIME DESTINATION ${QV_INSTALL_PROGRAM_DIR}
        LIBRARY DESTINATION ${QV_INSTALL_PROGRAM_DIR})
install(FILES ${QV_BIN_DIR}/qv-service-config-schema.xml
              $<TARGET_FILE:qv_service_configurator>.pver
        DESTINATION ${QV_INSTALL_PROGRAM_DIR})
# crashpost is the site's own program, never built here; one put beside the built programs goes
# with them.
install(PROGRAMS ${QV_BIN_DIR}/crashpost DESTINATION ${QV_INSTALL_PROGRAM_DIR} OPTIONAL)
