# The DOSBox set-up of the DOS programs: dosbox.conf, which mounts the programs' folder as C:
# and starts MENU.BAT, the menu that starts each program.
set(FLIGHT_DOSBOX_SETUP_SOURCE ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

# configure_dosbox_setup(OUTPUT_DIR FOLDER CAPTURES): OUTPUT_DIR/dosbox.conf for the programs in
# FOLDER, with Ctrl+F5's screenshots in CAPTURES (DOSBox reads a relative one from the
# configuration's own folder, and expands ~; it makes the last folder of the path, not its
# parents), and OUTPUT_DIR/MENU.BAT with DOS line ends.
function(configure_dosbox_setup output_dir folder captures)
    set(FLIGHT_DOS_FOLDER ${folder})
    set(FLIGHT_DOS_CAPTURES ${captures})
    set(FLIGHT_DOSBOX_CONF ${folder}/dosbox.conf)
    dos_menu_texts()
    configure_file(${FLIGHT_DOSBOX_SETUP_SOURCE}/dosbox.conf.in ${output_dir}/dosbox.conf @ONLY)
    configure_file(${FLIGHT_DOSBOX_SETUP_SOURCE}/menu.bat.in ${output_dir}/MENU.BAT @ONLY
        NEWLINE_STYLE DOS)
endfunction()

# The menu's parts, by the programs' definitions, in the caller's scope: each program's line
# (its number, its command, its name and summary), the keys that CHOICE takes, the jumps from
# the key chosen to the program's command, and the keys and commands as a sentence names them.
# The lines made here end as DOS ends them (configure_file's NEWLINE_STYLE sets only the
# template's own). CHOICE
# returns the key's place, and IF ERRORLEVEL N holds for N and above, so the jumps test the
# highest first.
macro(dos_menu_texts)
    flight_program_names(menu_programs)
    list(LENGTH menu_programs menu_count)
    if(menu_count GREATER 9)
        message(FATAL_ERROR "The DOS menu starts a program by one digit: 9 programs at most")
    endif()
    set(MENU_ENTRIES "")
    set(MENU_KEYS "")
    set(menu_keys)
    set(menu_commands)
    set(menu_jumps "")
    set(menu_labels "")
    set(menu_number 0)
    foreach(menu_program ${menu_programs})
        math(EXPR menu_number "${menu_number} + 1")
        flight_program_property(menu_file ${menu_program} DOS_FILE)
        flight_program_property(menu_summary ${menu_program} SUMMARY)
        string(REGEX REPLACE "\\..*$" "" menu_command ${menu_file})
        string(TOLOWER "${menu_summary}" menu_summary)
        if(menu_summary MATCHES "[<>|]")
            message(FATAL_ERROR "${menu_program}'s SUMMARY holds <, > or |, which the DOS menu's "
                "ECHO would read as a redirection")
        endif()
        string(APPEND MENU_ENTRIES
            "ECHO   ${menu_number}  ${menu_command}  ${menu_program}: ${menu_summary}\r\n")
        string(APPEND MENU_KEYS ${menu_number})
        list(APPEND menu_keys ${menu_number})
        list(APPEND menu_commands ${menu_command})
        if(menu_number EQUAL 1)
            set(menu_first ${menu_command})
        else()
            # DOS reads the first 8 characters of a label.
            string(PREPEND menu_jumps "IF ERRORLEVEL ${menu_number} GOTO start${menu_number}\r\n")
            string(APPEND menu_labels ":start${menu_number}\r\n${menu_command}\r\nGOTO menu\r\n")
        endif()
    endforeach()
    math(EXPR menu_number "${menu_count} + 1")
    set(MENU_STARTS "IF ERRORLEVEL ${menu_number} GOTO prompt\r\n${menu_jumps}")
    string(APPEND MENU_STARTS "${menu_first}\r\nGOTO menu\r\n${menu_labels}")
    list(JOIN menu_keys ", " MENU_KEY_LIST)
    flight_join_words(MENU_KEY_CHOICES or ${menu_keys})
    flight_join_words(DOS_COMMANDS or ${menu_commands})
endmacro()

# install_dosbox_setup(FOLDER CAPTURES DESTINATION): the set-up for programs installed in FOLDER,
# installed into DESTINATION beside them.
function(install_dosbox_setup folder captures destination)
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/dosbox_setup)
    configure_dosbox_setup(${staged} ${folder} ${captures})
    install(FILES ${staged}/dosbox.conf ${staged}/MENU.BAT DESTINATION ${destination})
endfunction()
