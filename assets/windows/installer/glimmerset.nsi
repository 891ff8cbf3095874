; glimmerset.nsi — the Windows installer: Glimmerset-<version>-<arch>-setup.exe.
;
; Built by the `installer` target of cmake/Windows.cmake, which passes:
;   VERSION   MAJOR.MINOR.PATCH, the version the saver's own version resource carries
;   ARCH      win64 (a 64-bit installer with the x86_64 saver) or win32 (32-bit, i686 saver)
;   SCR       the Glimmerset.scr to install
;   ICON      the icon of the installer and the uninstaller
;   SITE_URL  the web site named in the list of installed programs
;   OUTFILE   where the installer is written
;
; What it does:
;   - copies Glimmerset.scr into the system folder, where the screen-saver settings look:
;     $SYSDIR as the installer's own process sees it. The 64-bit installer is a 64-bit
;     process, so that is the real System32; the 32-bit one on a 64-bit Windows is
;     redirected to SysWOW64, which is where a 32-bit saver belongs.
;   - writes $PROGRAMFILES64\Glimmerset\uninstall.exe (Program Files (x86) for the 32-bit
;     one) and the entry in the list of installed programs. Each installer uses its own
;     process's registry view, so the 64-bit entry lands in the 64-bit view.
;   - optionally (the default) makes Glimmerset the active screen saver, after recording the
;     one that was active (or that none was) under HKCU\Software\Glimmerset, so that the
;     uninstaller can put it back.
;
; Switches: /S silent (makes Glimmerset active), /NOACTIVE leaves the active screen saver as
; it is. The uninstaller: /S silent. Exit codes: 0 done, 1 cancelled, 2 the saver could not be
; written (or removed), 3 the uninstaller could not be written.

!ifndef VERSION | ARCH | SCR | ICON | SITE_URL | OUTFILE
  !error "glimmerset.nsi needs -DVERSION -DARCH -DSCR -DICON -DSITE_URL -DOUTFILE (the installer target of cmake/Windows.cmake passes them)"
!endif

!if "${ARCH}" == "win64"
  Target amd64-unicode
  !define PROGRAM_FOLDER "$PROGRAMFILES64\Glimmerset"
  !define BITS "64-bit"
!else if "${ARCH}" == "win32"
  Target x86-unicode
  !define PROGRAM_FOLDER "$PROGRAMFILES\Glimmerset"
  !define BITS "32-bit"
!else
  !error "ARCH must be win64 or win32, not ${ARCH}"
!endif

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmerset"
; Where the screen saver that was active before is recorded; per user, as the setting is.
!define RECORD_KEY "Software\Glimmerset"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER_FILE "Glimmerset.scr"

Name "Glimmerset ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FOLDER}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "Glimmerset ${VERSION} (${BITS})"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Glimmerset"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Glimmerset screen saver setup (${BITS})"
VIAddVersionKey /LANG=1033 "CompanyName" "Glimmerset"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Glimmerset"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Glimmerset is installed"
!define MUI_FINISHPAGE_TEXT "Glimmerset ${VERSION} is in the list of screen savers. Remove it like any other program, under Installed apps (or Programs and Features)."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------------------------------------
; Installer

Section "Glimmerset screen saver (required)" SecSaver
  SectionIn RO
  SetOutPath "$SYSDIR"
  ; "try": a saver that is running (the preview in the settings, say) cannot be overwritten;
  ; then the user may close it and retry, and a silent install fails with its own exit code
  ; instead of leaving the old file in place and reporting success.
  SetOverwrite try
  retry_saver:
  ClearErrors
  File "/oname=${SAVER_FILE}" "${SCR}"
  ${If} ${Errors}
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP "Could not write $SYSDIR\${SAVER_FILE}.$\r$\nIf Glimmerset is running (also as the preview in the screen saver settings), close it and retry." /SD IDCANCEL IDRETRY retry_saver
    DetailPrint "Could not write $SYSDIR\${SAVER_FILE}"
    SetErrorLevel 2
    Abort "Could not write $SYSDIR\${SAVER_FILE}"
  ${EndIf}
  SetOverwrite on

  SetOutPath "$INSTDIR"
  ClearErrors
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    DetailPrint "Could not write $INSTDIR\uninstall.exe"
    SetErrorLevel 3
    Abort "Could not write $INSTDIR\uninstall.exe"
  ${EndIf}

  ; The entry in the list of installed programs. An upgrade writes the same key again, so
  ; there is always one entry, with the version last installed.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Glimmerset screen saver (${BITS})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Glimmerset"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${SITE_URL}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  Call InstalledSizeKiB
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Glimmerset the active screen saver" SecActive
  Call RecordActiveSaver
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SAVER_FILE}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOACTIVE" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecActive}
  ${EndIf}
FunctionEnd

; Records the active screen saver (or that there is none) and whether screen savers are on,
; before Glimmerset becomes the active one. When Glimmerset is active already (an upgrade,
; or a reinstall), the record of the earlier install stays: recording Glimmerset itself would
; have the uninstaller "restore" the file it has just removed.
Function RecordActiveSaver
  Push $0
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    StrCpy $0 ""
  ${EndIf}
  Push $0
  Call IsGlimmerset
  Pop $0
  ${If} $0 == 1
    ClearErrors
    ReadRegDWORD $0 HKCU "${RECORD_KEY}" "Recorded"
    ${If} ${Errors}
      ; Made active by hand, with no record: the earlier saver is unknown, so none.
      DeleteRegKey HKCU "${RECORD_KEY}"
      WriteRegDWORD HKCU "${RECORD_KEY}" "Recorded" 1
    ${EndIf}
    Pop $0
    Return
  ${EndIf}
  DeleteRegKey HKCU "${RECORD_KEY}"
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${IfNot} ${Errors}
    WriteRegStr HKCU "${RECORD_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${IfNot} ${Errors}
    WriteRegStr HKCU "${RECORD_KEY}" "PreviousScreenSaveActive" $0
  ${EndIf}
  WriteRegDWORD HKCU "${RECORD_KEY}" "Recorded" 1
  Pop $0
FunctionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; Adds the size of file FILE to $0, in bytes (uses $1 and $2).
!macro ADD_FILE_SIZE FILE
  ClearErrors
  FileOpen $2 "${FILE}" r
  ${IfNot} ${Errors}
    FileSeek $2 0 END $1
    FileClose $2
    IntOp $0 $0 + $1
  ${EndIf}
  ClearErrors
!macroend

; Sets $0 to the installed size in KiB: the saver and the uninstaller.
Function InstalledSizeKiB
  StrCpy $0 0
  !insertmacro ADD_FILE_SIZE "$SYSDIR\${SAVER_FILE}"
  !insertmacro ADD_FILE_SIZE "$INSTDIR\uninstall.exe"
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
FunctionEnd

; ---------------------------------------------------------------------------------------------
; Shared by installer and uninstaller

; Pops a SCRNSAVE.EXE value; pushes 1 when it names this installer's Glimmerset.scr (long or
; short form of the path, any case), else 0.
!macro IS_GLIMMERSET un
Function ${un}IsGlimmerset
  Exch $0
  Push $1
  ${If} $0 == "$SYSDIR\${SAVER_FILE}"
    StrCpy $0 1
  ${Else}
    GetFullPathName /SHORT $1 "$SYSDIR\${SAVER_FILE}"
    ${If} $1 != ""
    ${AndIf} $0 == $1
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
  ${EndIf}
  ClearErrors
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro IS_GLIMMERSET ""
!insertmacro IS_GLIMMERSET "un."

; ---------------------------------------------------------------------------------------------
; Uninstaller

Section "Uninstall"
  ; The saver first: if it cannot be removed (it is running), nothing else is touched, so
  ; the entry stays and the uninstall can be run again.
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    StrCpy $0 ""
  ${EndIf}
  Push $0
  Call un.IsGlimmerset
  Pop $1   ; 1: Glimmerset is the active saver (checked while its file is there for /SHORT)

  retry_saver:
  ClearErrors
  Delete "$SYSDIR\${SAVER_FILE}"
  ${If} ${FileExists} "$SYSDIR\${SAVER_FILE}"
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP "Could not remove $SYSDIR\${SAVER_FILE}.$\r$\nIf Glimmerset is running (also as the preview in the screen saver settings), close it and retry." /SD IDCANCEL IDRETRY retry_saver
    DetailPrint "Could not remove $SYSDIR\${SAVER_FILE}"
    SetErrorLevel 2
    Abort "Could not remove $SYSDIR\${SAVER_FILE}"
  ${EndIf}

  ; Put back the screen saver recorded at install, but only while Glimmerset is still the
  ; active one: a saver the user chose since then is the user's choice and stays.
  ${If} $1 == 1
    ClearErrors
    ReadRegStr $0 HKCU "${RECORD_KEY}" "PreviousScreenSaver"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
    ${EndIf}
    ClearErrors
    ReadRegDWORD $0 HKCU "${RECORD_KEY}" "Recorded"
    ${IfNot} ${Errors}
      ClearErrors
      ReadRegStr $0 HKCU "${RECORD_KEY}" "PreviousScreenSaveActive"
      ${If} ${Errors}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${Else}
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $0
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${RECORD_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"   ; only when empty: never more than what was installed
  ClearErrors
SectionEnd
