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
    configure_file(${FLIGHT_DOSBOX_SETUP_SOURCE}/dosbox.conf.in ${output_dir}/dosbox.conf @ONLY)
    configure_file(${FLIGHT_DOSBOX_SETUP_SOURCE}/menu.bat ${output_dir}/MENU.BAT @ONLY
        NEWLINE_STYLE DOS)
endfunction()

# install_dosbox_setup(FOLDER CAPTURES DESTINATION): the set-up for programs installed in FOLDER,
# installed into DESTINATION beside them.
function(install_dosbox_setup folder captures destination)
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/dosbox_setup)
    configure_dosbox_setup(${staged} ${folder} ${captures})
    install(FILES ${staged}/dosbox.conf ${staged}/MENU.BAT DESTINATION ${destination})
endfunction()
