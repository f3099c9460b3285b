# The Windows operator's folder and its zip, RepairVELDLoader-<version>-win32.zip: the three
# programs (the main window, the bench window and the command line), the Russian operator's guide as README.txt and the licence as LICENSE.txt, both
# written for Notepad (scripts/release/make_notepad_text.py says how and why).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Writes source as operator/name in the build folder, in Notepad's form.
function(repairveld_notepad_text source name)
    set(output ${PROJECT_BINARY_DIR}/operator/${name})
    add_custom_command(
        OUTPUT ${output}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/release/make_notepad_text.py
                ${source} ${output}
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/scripts/release/make_notepad_text.py
        VERBATIM)
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/doc/operator-guide.ru.txt.in
               ${PROJECT_BINARY_DIR}/doc/operator-guide.ru.txt @ONLY)
repairveld_notepad_text(${PROJECT_BINARY_DIR}/doc/operator-guide.ru.txt README.txt)
repairveld_notepad_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
set(notepad_texts ${PROJECT_BINARY_DIR}/operator/README.txt
                  ${PROJECT_BINARY_DIR}/operator/LICENSE.txt)
add_custom_target(operator_texts ALL DEPENDS ${notepad_texts})

install(TARGETS RepairVELDLoader RepairVELDBench repairveld RUNTIME DESTINATION .)
install(FILES ${notepad_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME RepairVELDLoader)
