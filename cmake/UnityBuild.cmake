# Unity build: each target's sources are compiled in batches, one compile unit per batch, so the
# Qt, GoogleTest and driver headers are parsed once per batch instead of once per file: the tree's
# some 870 compile units become some 400. The sanitizer builds of `make test` are most of CI.
# Names at file scope (anonymous namespaces, statics) must then differ between the files of one
# batch (make test runs scripts/check-unity-batches, which names the files where they do not); a file
# that cannot share its unit is listed below and compiled alone. A source whose header declares a Qt
# object includes the header's moc output at its end ("moc_<name>.cpp"), so the moc code compiles in
# the source's batch rather than in a unit of its own that parses the Qt headers once more.
option(LORVIK_UNITY "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${LORVIK_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# Sources compiled alone, relative to the top folder.
set(LORVIK_UNITY_ALONE
  emulator/FNReceipt.cpp
  emulator/FNStorage.cpp
  emulator/FNStorageHandlers.cpp
  emulator/FiscalMemoryHandlers.cpp
  emulator/GraphicsHandlers.cpp
  emulator/JournalHandlers.cpp
  emulator/ModelProfile.cpp
  emulator/PrintHandlers.cpp
  emulator/ReceiptHandlers.cpp
  emulator/RegistrationHandlers.cpp
  emulator/ServiceHandlers.cpp
  emulator/SlipHandlers.cpp
  emulator/program/TcpEmulatorServer.cpp
  emulator/program/tests/DeviceProtocolTest.cpp
  emulator/program/tests/DriverOverSerialTest.cpp
  fiscalization-wizard/core/RegDataInput.cpp
  onec-addin/driver/Extention30.cpp
  server/app/ServerSettings.cpp
  server/protocol/tests/PrinterProtocol2Test.cpp
  shared/common/core/CurrencyText.cpp
  shared/common/core/DeviceAnnouncement.cpp
  shared/common/core/PortMap.cpp
  shared/common/core/RegistrationNumber.cpp
  shared/common/tests/FileDialogsTest.cpp
  test-program/fiscal-storage/marking/fmuFNKTN2.cpp
  test-program/printing/diagnostics/FullStatusReport.cpp
  test-program/shell/driver/untDriver.cpp
  test-program/shell/status/IBMStatusReports.cpp
)

# lorvik_unity_exclusions(): applies LORVIK_UNITY_ALONE to every target of the tree.
function(lorvik_unity_exclusions)
  if(NOT LORVIK_UNITY OR NOT LORVIK_UNITY_ALONE)
    return()
  endif()
  list(TRANSFORM LORVIK_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE alone)
  lorvik_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
      if(path IN_LIST alone)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
