# Spell-check dictionaries for the web view, converted at build time from Debian's hunspell
# dictionaries into the engine's own .bdic form (the only one it reads). A dictionary whose
# hunspell source is not installed is left out: that language is then simply not checked.
# In the build they lie beside the program (bin/dictionaries), as the program looks for them.
find_program(MIVO_CONVERT_DICT qwebengine_convert_dict
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" /usr/lib/qt6/libexec
    DOC "Qt WebEngine's hunspell to .bdic converter (Debian: qt6-webengine-dev-tools)")
set(MIVO_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Folder of the hunspell dictionaries")
set(MIVO_DICTIONARY_DIR ${CMAKE_BINARY_DIR}/bin/dictionaries)

# engine's language name | hunspell file name
set(MIVO_DICTIONARIES
    "en-US|en_US"
    "de-DE|de_DE"
    "fr-FR|fr"
    "es-ES|es_ES")

set(MIVO_DICTIONARY_FILES)
if(MIVO_CONVERT_DICT)
    foreach(entry IN LISTS MIVO_DICTIONARIES)
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 language)
        list(GET entry 1 source)
        set(dic ${MIVO_HUNSPELL_DIR}/${source}.dic)
        if(NOT EXISTS ${dic} OR NOT EXISTS ${MIVO_HUNSPELL_DIR}/${source}.aff)
            message(STATUS "Spell check: no ${dic}, so no ${language} dictionary")
            continue()
        endif()
        set(bdic ${MIVO_DICTIONARY_DIR}/${language}.bdic)
        add_custom_command(OUTPUT ${bdic}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${MIVO_DICTIONARY_DIR}
            COMMAND ${MIVO_CONVERT_DICT} ${dic} ${bdic}
            DEPENDS ${dic} ${MIVO_HUNSPELL_DIR}/${source}.aff
            COMMENT "Converting the ${language} spell-check dictionary"
            VERBATIM)
        list(APPEND MIVO_DICTIONARY_FILES ${bdic})
    endforeach()
else()
    message(STATUS "Spell check: qwebengine_convert_dict not found, so no dictionaries")
endif()
if(NOT MIVO_DICTIONARY_FILES)
    message(WARNING "No spell-check dictionaries: install qt6-webengine-dev-tools and hunspell-en-us")
endif()

add_custom_target(dictionaries ALL DEPENDS ${MIVO_DICTIONARY_FILES})
set_property(GLOBAL PROPERTY MIVO_DICTIONARY_FILES "${MIVO_DICTIONARY_FILES}")
