# The Windows installer: an MSI package built with wixl (Debian's package
# wixl; msibuild from msitools sets its code page), as the target ilo_msi:
#
#   cmake --build --preset windows --target ilo_msi
#     -> <ILO_PACKAGE_DIR>/iloczynek-<version>-win64.msi
#
# The package holds what the zip holds (the same installation, stripped as
# CPack strips it: only the time stamp that stripping writes into each
# program's header, and so its checksum, can differ; and its CZYTAJ.txt,
# from doc/CZYTAJ-msi.txt, describes the installed copy), and the launcher
# iloczynek.exe (launcher/), installed per machine under
# Program Files\Iloczynek. Its Start-menu folder "Iloczynek" has one entry
# per program of editions/programs.tsv, named by the program's title there
# (the web page's menu names it so too), and one for the Polish manual. An
# entry runs "iloczynek.exe <program>", which starts the program in the
# user's Documents\Iloczynek (see launcher/launcher_windows.cc).
#
# The package's source (<build>/msi/iloczynek.wxs) is written here; the
# version is given when building, so that a test can build an older package
# from the same source (cmake/IloMsiBuild.cmake says how).

set(ILO_PACKAGE_DIR ${PROJECT_BINARY_DIR}/packages CACHE PATH
    "Folder for the MSI package (the windows preset: build/packages)")
set(ILO_MSI_NAME iloczynek-${PROJECT_VERSION}-win64.msi)
set(ILO_MSI_DIR ${PROJECT_BINARY_DIR}/msi)
# One UpgradeCode for every version: a newer package replaces an older one
# (MajorUpgrade). Never change it.
set(ILO_MSI_UPGRADE_CODE 8B6DFF5A-9216-4CA6-8056-20EF5021D758)

# Text for an XML attribute.
function(ilo_xml_escape variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The files, as the installation lays them out at the top of its folder:
# the zip's and the launcher. The build checks that the installation holds
# exactly these.
set(ILO_MSI_FILES)
foreach(program ${ILO_PROGRAMS})
  list(APPEND ILO_MSI_FILES ${program}.exe)
endforeach()
list(APPEND ILO_MSI_FILES iloczynek.exe)
foreach(document ${zip_docs})
  get_filename_component(name ${document} NAME)
  list(APPEND ILO_MSI_FILES ${name})
endforeach()
list(APPEND ILO_MSI_FILES kpoz.txt kneg.txt)

set(components "")
set(component_refs "")
foreach(file ${ILO_MSI_FILES})
  string(APPEND components
    "          <Component Id=\"c_${file}\" Guid=\"*\" Win64=\"yes\">\n"
    "            <File Id=\"${file}\" Source=\"${file}\" KeyPath=\"yes\"/>\n"
    "          </Component>\n")
  string(APPEND component_refs "      <ComponentRef Id=\"c_${file}\"/>\n")
endforeach()

# The Start menu: each program by its title, with a short name (the
# program's own) for systems that want one.
set(shortcuts "")
foreach(program ${ILO_PROGRAMS})
  set(title "${ILO_PROGRAM_${program}_TITLE}")
  if(title STREQUAL "")
    message(FATAL_ERROR "cmake/IloMsi.cmake: no title for ${program}")
  endif()
  if(title MATCHES "[\\\\/:*?\"<>|]")
    message(FATAL_ERROR "editions/programs.tsv: ${program}: the title "
            "holds a character that a file name cannot: ${title}")
  endif()
  string(LENGTH "${title}" length)
  if(length GREATER 100)
    message(FATAL_ERROR "editions/programs.tsv: ${program}: the title is "
            "longer than a Start-menu entry's 100 characters")
  endif()
  ilo_xml_escape(title "${title}")
  string(APPEND shortcuts
    "            <Shortcut Id=\"s_${program}\" Name=\"${program}|${title}\"\n"
    "                      Target=\"[INSTALLDIR]iloczynek.exe\" "
    "Arguments=\"${program}\"\n"
    "                      WorkingDirectory=\"INSTALLDIR\"/>\n")
endforeach()

set(ILO_MSI_MANUFACTURER "${CPACK_PACKAGE_VENDOR}")
file(CONFIGURE OUTPUT ${ILO_MSI_DIR}/iloczynek.wxs @ONLY CONTENT [[
<?xml version="1.0" encoding="utf-8"?>
<!-- Made by the build (cmake/IloMsi.cmake), the Start menu from
     editions/programs.tsv: edit those. Built by cmake/IloMsiBuild.cmake,
     which gives the version as $(var.Version). -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Iloczynek" Manufacturer="@ILO_MSI_MANUFACTURER@"
           Version="$(var.Version)" Language="1045" Codepage="1250"
           UpgradeCode="@ILO_MSI_UPGRADE_CODE@">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="Iloczynek $(var.Version)"
             Comments="Ćwiczenie tabliczki mnożenia: dziewięć programów na konsolę Windows."/>
    <MajorUpgrade DowngradeErrorMessage="Nowsza wersja programu Iloczynek jest już zainstalowana."/>
    <Media Id="1" Cabinet="iloczynek.cab" EmbedCab="yes"/>

    <!-- Apps & features: no "Change" (there is nothing to choose), the
         licence, and the folder, set once CostFinalize knows it (by number:
         wixl puts an action given After= at the end of the sequence). -->
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPCOMMENTS"
              Value="Ćwiczenie tabliczki mnożenia. Licencja MIT: LICENSE.txt w folderze programu."/>
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION"
                  Value="[INSTALLDIR]" Execute="immediate" Impersonate="yes"/>
    <InstallExecuteSequence>
      <Custom Action="SetInstallLocation" Sequence="1001"/>
    </InstallExecuteSequence>

    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Iloczynek">
@components@        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Directory Id="IloczynekMenu" Name="Iloczynek">
          <Component Id="StartMenu" Guid="*" Win64="yes">
@shortcuts@            <Shortcut Id="s_podrecznik" Name="podrecz|Podręcznik"
                      Target="[INSTALLDIR]podrecznik.html"
                      WorkingDirectory="INSTALLDIR"/>
            <RemoveFolder Id="IloczynekMenu" On="uninstall"/>
            <RegistryValue Root="HKLM" Key="Software\Iloczynek"
                           Name="StartMenu" Type="integer" Value="1"
                           KeyPath="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>

    <Feature Id="Iloczynek" Title="Iloczynek" Level="1">
@component_refs@      <ComponentRef Id="StartMenu"/>
    </Feature>
  </Product>
</Wix>
]])

find_program(ILO_WIXL wixl)
find_program(ILO_MSIBUILD msibuild)
set(msi ${ILO_PACKAGE_DIR}/${ILO_MSI_NAME})
if(ILO_WIXL AND ILO_MSIBUILD)
  set(stage ${ILO_MSI_DIR}/stage)
  add_custom_command(
    OUTPUT ${msi}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
            --strip
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage}
            --strip --component msi
    # Its CZYTAJ.txt describes the installed copy, not the zip.
    COMMAND ${CMAKE_COMMAND} -E copy ${ILO_MSI_CZYTAJ} ${stage}/CZYTAJ.txt
    COMMAND ${CMAKE_COMMAND} -DWXS=${ILO_MSI_DIR}/iloczynek.wxs
            -DSTAGE=${stage} -DVERSION=${PROJECT_VERSION} -DOUT=${msi}
            "-DFILES=${ILO_MSI_FILES}" -DWIXL=${ILO_WIXL}
            -DMSIBUILD=${ILO_MSIBUILD}
            -P ${PROJECT_SOURCE_DIR}/cmake/IloMsiBuild.cmake
    DEPENDS ${ILO_PROGRAMS} ilo_launcher ilo_zip_docs ${zip_docs}
            ${ILO_MSI_CZYTAJ}
            examples/kpoz.txt examples/kneg.txt ${ILO_MSI_DIR}/iloczynek.wxs
            cmake/IloMsiBuild.cmake
    COMMENT "Building the MSI package ${ILO_MSI_NAME}"
    VERBATIM)
  add_custom_target(ilo_msi DEPENDS ${msi})
else()
  add_custom_target(ilo_msi
    COMMAND ${CMAKE_COMMAND} -E echo
            "The MSI package needs wixl and msibuild: apt-get install wixl msitools"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
