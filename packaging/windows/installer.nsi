; The 64-bit installer: the three programs and the flight recorder in Program Files, a
; Start-menu folder, an uninstaller and its entry in Apps & features.
;   makensis -DVERSION=1.0.0 -DFILES=DIR -DOUTFILE=PATH installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define NAME "Flight demos"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FlightDemos"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
    SetShellVarContext all
    SetRegView 64
    SetOutPath "$INSTDIR"
    File "${FILES}\checkerfly.exe"
    File "${FILES}\plasmafly.exe"
    File "${FILES}\mazewalk.exe"
    File "${FILES}\flightcap.exe"
    File "${FILES}\README.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${NAME}"
    CreateShortcut "$SMPROGRAMS\${NAME}\checkerfly.lnk" "$INSTDIR\checkerfly.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}\plasmafly.lnk" "$INSTDIR\plasmafly.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}\mazewalk.lnk" "$INSTDIR\mazewalk.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk" "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\checkerfly.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    SetRegView 64
    Delete "$INSTDIR\checkerfly.exe"
    Delete "$INSTDIR\plasmafly.exe"
    Delete "$INSTDIR\mazewalk.exe"
    Delete "$INSTDIR\flightcap.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}\checkerfly.lnk"
    Delete "$SMPROGRAMS\${NAME}\plasmafly.lnk"
    Delete "$SMPROGRAMS\${NAME}\mazewalk.lnk"
    Delete "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk"
    RMDir "$SMPROGRAMS\${NAME}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
