# The Debian package: `cpack` in the build folder makes mivo-crm-desktop_<version>_amd64.deb.
# The program finds its module as data/app.so beside its own resolved path, so both live in
# one private folder and /usr/bin holds only a link to the program.
set(MIVO_PACKAGE_NAME mivo-crm-desktop)
set(MIVO_PRIVATE_DIR lib/${MIVO_PACKAGE_NAME})

install(TARGETS MivoCRM RUNTIME DESTINATION ${MIVO_PRIVATE_DIR})
install(TARGETS app LIBRARY DESTINATION ${MIVO_PRIVATE_DIR}/data)

file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(CREATE_LINK ../${MIVO_PRIVATE_DIR}/MivoCRM
     ${CMAKE_CURRENT_BINARY_DIR}/packaging/${MIVO_PACKAGE_NAME} SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${MIVO_PACKAGE_NAME} DESTINATION bin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${MIVO_PACKAGE_NAME}.desktop
        DESTINATION share/applications)
# The icon theme's usual sizes, drawn from the same artwork as the Windows icon.
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/host/resources/icons/mivo_${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${MIVO_PACKAGE_NAME}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/mivo_logo.png
        DESTINATION share/icons/hicolor/512x512/apps RENAME ${MIVO_PACKAGE_NAME}.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MIVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Mivo CRM")
set(CPACK_PACKAGE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${PROJECT_VERSION_TWEAK}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The hosted Mivo CRM in a desktop window")
set(CPACK_PACKAGE_CONTACT "Mivo CRM <support@mivocrm.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The browser engine's helper process is no linked library, so shlibdeps cannot find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
include(CPack)
