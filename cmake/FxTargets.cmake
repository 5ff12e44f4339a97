# One way to declare every deliverable, so that a folder's CMakeLists.txt stays a few lines.
#
# fx_add_library(NAME [MODULE|STATIC] DIRS dir... LIBS lib... [PRIVATE_LIBS lib...])
#   Sources are the *.cpp/*.h files directly in the listed folders (relative to the current folder, "." for itself).
#   The listed folders are the target's own include folders; users of the target reach its headers through a folder
#   of links, build/include/NAME, which leaves out the private headers (*_p.h). NAME_LIBRARY is defined while
#   building the library, so that its export header exports the public classes there and imports them elsewhere.
# fx_add_tests(TARGET [LIBS lib...])
#   tests/*.cpp of the current folder become one GoogleTest binary NAME_tests, labelled NAME in CTest.
function(fx_add_library name)
  cmake_parse_arguments(ARG "MODULE;STATIC" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(sources)
  set(includes)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
    list(APPEND includes ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  if(ARG_MODULE)
    add_library(${name} MODULE ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${FX_MODULES_DIR})
  elseif(ARG_STATIC)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} SHARED ${sources})
  endif()
  set(public_dir ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${public_dir})
  file(MAKE_DIRECTORY ${public_dir})
  foreach(header IN LISTS sources)
    if(header MATCHES "\\.h$" AND NOT header MATCHES "_p\\.h$")
      get_filename_component(file_name ${header} NAME)
      file(CREATE_LINK ${header} ${public_dir}/${file_name} SYMBOLIC)
    endif()
  endforeach()
  string(TOUPPER ${name} upper)
  target_compile_definitions(${name} PRIVATE ${upper}_LIBRARY)
  target_include_directories(${name} PRIVATE ${includes} PUBLIC ${public_dir})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

function(fx_add_tests target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT FX_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${target}_tests ${sources})
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_LIBS} testsupport GTest::gmock)
  target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_options(${target}_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/testsupport/TestPrinters.h)
  # Test names are GoogleTest's own (a case's name from the suite's name generator, else its index), never the
  # printed parameter value, which can hold addresses and so change from build to build.
  gtest_discover_tests(${target}_tests
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${target} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
