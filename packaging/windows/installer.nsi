; The Windows installer of Morvane, built by scripts/package-windows.sh with makensis:
;   makensis -DVERSION=1.0 -DARCH=win64 -DSOURCE=<folder with the programs> -DICON=<morvane.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
; It installs both programs and the read-me, adds a Start-menu shortcut and an uninstaller (listed in
; Apps & features), and optionally offers Morvane in the "Open with" menu of .exe and .dll files.
Unicode true
!if "${ARCH}" == "win64"
  Target amd64-unicode
  !define PROGRAMS "$PROGRAMFILES64"
!else
  Target x86-unicode
  !define PROGRAMS "$PROGRAMFILES"
!endif

!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane"
!define APP_KEY "Software\Classes\Applications\morvane.exe"

Name "Morvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS}\Morvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\morvane.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
!if "${ARCH}" == "win64"
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "This installer is for 64-bit Windows; use the win32 one."
    Abort
  ${EndIf}
  SetRegView 64
!endif
  SetShellVarContext all
FunctionEnd

Function un.onInit
!if "${ARCH}" == "win64"
  SetRegView 64
!endif
  SetShellVarContext all
FunctionEnd

Section "Morvane" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${SOURCE}/morvane.exe"
  File "${SOURCE}/morvane-cli.exe"
  File "${SOURCE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Morvane.lnk" "$INSTDIR\morvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Morvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Morvane maintainers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\morvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; "Open with" for .exe and .dll: Morvane is offered, never made the default program.
Section /o "Open with: .exe, .dll" SectionOpenWith
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "Morvane"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\morvane.exe" "%1"'
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".exe" ""
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".dll" ""
  WriteRegStr HKLM "Software\Classes\.exe\OpenWithList\morvane.exe" "" ""
  WriteRegStr HKLM "Software\Classes\.dll\OpenWithList\morvane.exe" "" ""
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Morvane.lnk"
  Delete "$INSTDIR\morvane.exe"
  Delete "$INSTDIR\morvane-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "Software\Classes\.exe\OpenWithList\morvane.exe"
  DeleteRegKey HKLM "Software\Classes\.dll\OpenWithList\morvane.exe"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
