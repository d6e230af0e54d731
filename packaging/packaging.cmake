# The Debian package: `cpack` in the build folder makes mivo-crm-desktop_<version>_amd64.deb.
# The program finds its module as data/app.so beside its own resolved path, so both live in
# one private folder and /usr/bin holds only a link to the program.
set(MIVO_PACKAGE_NAME mivo-crm-desktop)
set(MIVO_PRIVATE_DIR lib/${MIVO_PACKAGE_NAME})

install(TARGETS MivoCRM RUNTIME DESTINATION ${MIVO_PRIVATE_DIR})
install(TARGETS app LIBRARY DESTINATION ${MIVO_PRIVATE_DIR}/data)
# CPack's strip keeps the compiler's .comment section; take it out as Debian's dh_strip does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary MivoCRM data/app.so)
            execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MIVO_PRIVATE_DIR}/\${binary}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

# Where the program looks for them from its own folder (../../share/...).
install(FILES ${MIVO_DICTIONARY_FILES} DESTINATION share/${MIVO_PACKAGE_NAME}/dictionaries)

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
install(FILES ${CMAKE_CURRENT_LIST_DIR}/com.mivocrm.desktop.metainfo.xml DESTINATION share/metainfo)

# Debian's documents: the copyright file as it is; the changelog and the manual page gzipped
# without a name or time stamp (gzip -9n), so the same sources give the same package.
set(MIVO_DOC_DIR share/doc/${MIVO_PACKAGE_NAME})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${MIVO_DOC_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION share/lintian/overrides RENAME ${MIVO_PACKAGE_NAME})
set(MIVO_GZIPPED_DOCS
    "changelog|changelog.Debian.gz|${MIVO_DOC_DIR}"
    "${MIVO_PACKAGE_NAME}.1|${MIVO_PACKAGE_NAME}.1.gz|share/man/man1")
foreach(entry IN LISTS MIVO_GZIPPED_DOCS)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 gzipped)
    list(GET entry 2 destination)
    set(source ${CMAKE_CURRENT_LIST_DIR}/${source})
    execute_process(COMMAND gzip -9n -c ${source}
                    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/${gzipped}
                    COMMAND_ERROR_IS_FATAL ANY)
    # An edited source configures again, so the package never carries an old copy.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${gzipped} DESTINATION ${destination})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MIVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Mivo CRM")
set(CPACK_PACKAGE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${PROJECT_VERSION_TWEAK}")
# Debian's revision of the program's version: the package is not native to Debian, and its
# changelog (packaging/changelog) names this version first.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop window for the hosted Mivo CRM")
# Each line becomes one line of the extended description; an empty line a paragraph break.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Mivo CRM Desktop opens the hosted Mivo CRM in a window of its own: a header"
    "bar with the page's status and Open CRM, Refresh and Report Issue, a loading"
    "bar, and an error panel with Try Again when the CRM does not load."
    ""
    "Phone, mail, maps and store links go to the desktop's own programs, and"
    "device permissions are granted only to the CRM's own pages. Navigation,"
    "errors and clicks are kept in an activity log, which issue reports take to"
    "the CRM's administrators. The CRM's notifications show as desktop"
    "notifications. One window runs per user; downloads, find in the page and"
    "zoom work as in a browser.")
set(CPACK_PACKAGE_CONTACT "Mivo CRM <support@mivocrm.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The browser engine's helper process is no linked library, so shlibdeps cannot find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
# Notifications need a notification service on the session bus (any provider of the virtual
# package will do); a Wayland session needs Qt's Wayland platform plugin; a word added to the
# user's dictionary counts at once only with Qt's dictionary converter (else from the next
# start).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "notification-daemon, qt6-wayland, qt6-webengine-dev-tools")
include(CPack)
