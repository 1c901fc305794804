# Configures the scratch project layers/ once per case and checks that the configuration passes,
# or fails with the fault's message: an include of a folder the library does not link, a link to
# a folder listed later, a listed folder that is missing.
set(cases
    "good|low,high|passes"
    "include outside the links|low,high,lowbad|lowbad/lowbad.cpp: #include \"high/high.h\": vp_lowbad may include only lowbad, low"
    "link to a later folder|low,lowlink,high|vp_lowlink links vp_high, whose folder is listed after its own"
    "missing folder|low,hihg,high|The folder hihg listed in .*has no CMakeLists.txt")
set(failed 0)
foreach(case ${cases})
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 folders)
    list(GET parts 2 expected)
    string(MAKE_C_IDENTIFIER "${name}" dir)
    file(REMOVE_RECURSE ${VP_WORK_DIR}/${dir})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/layers -B ${VP_WORK_DIR}/${dir}
            -G ${VP_GENERATOR} -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER}
            -DVP_SOURCE_DIR=${VP_SOURCE_DIR} -DVP_CASE_FOLDERS=${folders}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    # CMake wraps a long message at its blanks, where depending on the checkout's path.
    string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
    if(expected STREQUAL "passes")
        if(NOT result EQUAL 0)
            message(SEND_ERROR "${name}: the configuration failed:\n${err}")
            set(failed 1)
        endif()
    elseif(result EQUAL 0)
        message(SEND_ERROR "${name}: the configuration passed; expected: ${expected}")
        set(failed 1)
    elseif(NOT err MATCHES "${expected}")
        message(SEND_ERROR "${name}: expected \"${expected}\" in:\n${err}")
        set(failed 1)
    else()
        message(STATUS "${name}: refused as expected")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "The layer checks did not hold")
endif()
