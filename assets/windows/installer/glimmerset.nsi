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
;     $SYSDIR, the real System32 for each installer on the Windows it is made for. The
;     64-bit installer is a 64-bit process on a 64-bit Windows. The 32-bit one runs on a
;     32-bit Windows only and refuses a 64-bit one (see .onInit): there a 32-bit process's
;     $SYSDIR reads C:\Windows\system32 while its file lands in SysWOW64, and Windows reads
;     SCRNSAVE.EXE unredirected, so the active saver would name a missing file.
;   - writes $PROGRAMFILES64\Glimmerset\uninstall.exe (the 32-bit one: $PROGRAMFILES, which
;     on a 32-bit Windows is the same C:\Program Files) and the entry in the list of
;     installed programs.
;   - on a first install, optionally (the default) makes Glimmerset the active screen saver,
;     after recording the one that was active (or that none was) under
;     HKCU\Software\Glimmerset\Installer, so that the uninstaller can put it back, and tells
;     Windows, so that the change holds without a new logon. An upgrade or a reinstall
;     leaves the screen-saver settings as the user has them, unless the user ticks the choice.
;
; Switches: /S silent (on a first install makes Glimmerset active), /NOACTIVE leaves the
; active screen saver as it is. The uninstaller: /S silent.
; Exit codes of the installer: 0 done, 1 cancelled, 2 the saver could not be written, 3 the
; uninstaller could not be written, 4 the 32-bit installer was started on a 64-bit Windows.
; The uninstaller copies itself to the temporary folder and returns 0 at once, before it has
; done anything; only started with `_?=FOLDER` (last, unquoted) does it run in place and
; return its own code: 0 done, 1 cancelled, 2 the saver could not be removed.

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
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmerset"
; The product's own key, per user. The installer keeps its record of the screen saver that was
; active before (per user, as that setting is) in a subkey of its own, so the product's key
; can hold other things that an uninstall must not take with it.
!define PRODUCT_KEY "Software\Glimmerset"
!define RECORD_KEY "${PRODUCT_KEY}\Installer"
; Earlier versions of this installer kept the record's values in PRODUCT_KEY itself.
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

  ; An upgrade from a version that kept its record in the product's key itself.
  Call MoveOldRecord
SectionEnd

Section "Make Glimmerset the active screen saver" SecActive
  Call RecordActiveSaver
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SAVER_FILE}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  Call TellWindows
SectionEnd

Function .onInit
!if "${ARCH}" == "win32"
  ; A 32-bit process on a 64-bit Windows sees $SYSDIR as C:\Windows\system32, but its file
  ; lands in SysWOW64, and Windows reads SCRNSAVE.EXE unredirected: the active saver would
  ; name a file that is not there. That Windows has the 64-bit installer for it.
  ${If} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "This installer is for 32-bit Windows, and this Windows is 64-bit.$\r$\nPlease install Glimmerset with Glimmerset-${VERSION}-win64-setup.exe instead." /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}
!endif
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOACTIVE" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecActive}
  ${EndIf}
  ; An upgrade or a reinstall: by now the screen-saver settings are the user's (Glimmerset
  ; on or off, or another saver chosen since), so they stay unless the user ticks the choice.
  ClearErrors
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecActive}
  ${EndIf}
  ClearErrors
FunctionEnd

; Records the active screen saver (or that there is none) and whether screen savers are on,
; before Glimmerset becomes the active one. When Glimmerset is active already (chosen by
; hand, or a reinstall the user asked to make it active), the record of the earlier install
; stays: recording Glimmerset itself would have the uninstaller "restore" the file it has
; just removed.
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

; Moves a record that an earlier version kept in PRODUCT_KEY itself into RECORD_KEY, and
; deletes those values (only those: anything else in the product's key is not ours). A
; record in RECORD_KEY already is the newer one and wins. Uses $0.
!macro MOVE_OLD_RECORD un
Function ${un}MoveOldRecord
  ClearErrors
  ReadRegDWORD $0 HKCU "${PRODUCT_KEY}" "Recorded"
  ${If} ${Errors}
    ClearErrors
    Return
  ${EndIf}
  ClearErrors
  ReadRegDWORD $0 HKCU "${RECORD_KEY}" "Recorded"
  ${If} ${Errors}
    DeleteRegKey HKCU "${RECORD_KEY}"
    ClearErrors
    ReadRegStr $0 HKCU "${PRODUCT_KEY}" "PreviousScreenSaver"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${RECORD_KEY}" "PreviousScreenSaver" $0
    ${EndIf}
    ClearErrors
    ReadRegStr $0 HKCU "${PRODUCT_KEY}" "PreviousScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${RECORD_KEY}" "PreviousScreenSaveActive" $0
    ${EndIf}
    WriteRegDWORD HKCU "${RECORD_KEY}" "Recorded" 1
  ${EndIf}
  DeleteRegValue HKCU "${PRODUCT_KEY}" "PreviousScreenSaver"
  DeleteRegValue HKCU "${PRODUCT_KEY}" "PreviousScreenSaveActive"
  DeleteRegValue HKCU "${PRODUCT_KEY}" "Recorded"
  ClearErrors
FunctionEnd
!macroend
!insertmacro MOVE_OLD_RECORD ""
!insertmacro MOVE_OLD_RECORD "un."

; Tells Windows that the screen-saver settings changed, so that they hold at once rather
; than from the next logon. With a ScreenSaveActive value: SystemParametersInfo with
; SPI_SETSCREENSAVEACTIVE (17) and that state, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE (3), as
; the settings dialog does; it writes the same value back and broadcasts WM_SETTINGCHANGE.
; With none (there was none before the install) it would write one the user never had, so
; then only the broadcast goes out: WM_SETTINGCHANGE (0x1A) with SPI_SETSCREENSAVEACTIVE, to
; HWND_BROADCAST (0xFFFF), SMTO_ABORTIFHUNG (2) so that a hung program holds it up for at
; most five seconds. Uses $0 and $1.
!macro TELL_WINDOWS un
Function ${un}TellWindows
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${If} ${Errors}
    System::Call 'user32::SendMessageTimeoutW(p 0xFFFF, i 0x1A, p 17, w "", i 2, i 5000, *p .r1)'
  ${Else}
    ; Windows reads the value as a number: anything but 0 is on.
    IntOp $1 $0 + 0
    ${If} $1 != 0
      StrCpy $1 1
    ${EndIf}
    System::Call 'user32::SystemParametersInfoW(i 17, i r1, p 0, i 3)'
  ${EndIf}
  ClearErrors
FunctionEnd
!macroend
!insertmacro TELL_WINDOWS ""
!insertmacro TELL_WINDOWS "un."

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
  ; active one: a saver the user chose since then is the user's choice and stays. The record
  ; of an install by an earlier version is in the product's key itself: moved first.
  Call un.MoveOldRecord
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
    Call un.TellWindows
  ${EndIf}
  DeleteRegKey HKCU "${RECORD_KEY}"
  ; The product's key goes only when nothing else is left in it.
  DeleteRegKey /ifempty HKCU "${PRODUCT_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"   ; only when empty: never more than what was installed
  ClearErrors
SectionEnd
