# The programs: one flight_add_program() call each (program_list.cmake says what it takes).
# Each call starts a line with the program's name, which the scripts that run before any build
# read from here (scripts/program_names.sh).
flight_add_program(checkerfly SCENE CheckerflyScene DOS_FILE CHECKFLY.COM TITLE Checkerfly
    SUMMARY "Fly over a noisy checkerboard"
    DESCRIPTION
        "A noisy checkerboard floor and a sine-wave ceiling in a blue ramp, shaded by depth."
    PICTURE "a blue checkerboard floor under a wavy ceiling"
    SMALL_ICON 0.2,0.45,0.8,1.0)
flight_add_program(plasmafly SCENE PlasmaflyScene DOS_FILE PLASMFLY.COM TITLE Plasmafly
    SUMMARY "Fly over a soft plasma swell"
    DESCRIPTION
        "A soft sine swell with fine noise under interfering waves, in a palette of three sine waves."
    PICTURE "a soft coloured swell under interfering waves"
    SMALL_ICON 0.4,0.2,0.9,0.7)
flight_add_program(mazewalk SCENE MazewalkScene DOS_FILE MAZEWALK.COM TITLE Mazewalk
    SUMMARY "Walk the chequered paths of a maze"
    DESCRIPTION
        "Chequered paths with walls that bounce you back, a bobbing floor and a crossed-wave ceiling."
    PICTURE "chequered paths between walls"
    SMALL_ICON 0.55,0.5,1.0,1.0)
