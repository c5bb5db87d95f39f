@ECHO OFF
REM The three programs by number. CLS in DOSBox also sets the text mode back, which MAZEWALK
REM leaves in its 320 x 200 mode. No ECHO may hold a greater-than sign: DOS reads it as a
REM redirection.
:menu
CLS
ECHO Flight demos: a camera flies over an endless floor under a ceiling.
ECHO.
ECHO   1  CHECKFLY  checkerfly, over a noisy checkerboard
ECHO   2  PLASMFLY  plasmafly, over a soft plasma swell
ECHO   3  MAZEWALK  mazewalk, along the chequered paths of a maze
ECHO   Q  the DOS prompt
ECHO.
ECHO In flight the mouse steers (click into the window to give it the mouse,
ECHO Ctrl+F10 takes it back): left and right turn, forward and back tilt the view;
ECHO the left button held flies faster, the right one slower and then backwards.
ECHO Esc ends the program and brings this menu back. Ctrl+F5 saves a screenshot.
ECHO.
CHOICE /C:123Q /N Type 1, 2, 3 or Q:
IF ERRORLEVEL 4 GOTO prompt
IF ERRORLEVEL 3 GOTO mazewalk
IF ERRORLEVEL 2 GOTO plasmafly
CHECKFLY
GOTO menu
:plasmafly
PLASMFLY
GOTO menu
:mazewalk
MAZEWALK
GOTO menu
:prompt
ECHO.
ECHO Type CHECKFLY, PLASMFLY or MAZEWALK to start a program, MENU for this menu, or EXIT
ECHO to leave DOSBox.
