# cmake -DLIBRARY=... -DNM=... -DOBJDUMP=... -DSONAME=... -P check_exports.cmake
# Fails when the module library defines a dynamic symbol other than its C entry points, or
# when its SONAME is not the versioned name.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  # "0000000000012340 T DBSync@@PALLETREPORT_0"; the version node itself is an absolute symbol.
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^@ ]+)")
    set(name "${CMAKE_MATCH_1}")
    if(NOT line MATCHES " A ")
      list(APPEND found "${name}")
    endif()
  endif()
endforeach()
list(SORT found)
set(expected DBSync Ex_F_RRelacaoGeralPallets Ex_RelacaoGeralPalletsLote_v1 LibExit)
if(NOT found STREQUAL expected)
  list(LENGTH found count)
  list(SUBLIST found 0 20 some)
  message(FATAL_ERROR "the module library exports ${count} symbols, expected ${expected}; "
                      "first ones: ${some}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers)
if(NOT headers MATCHES "SONAME +${SONAME}\n" OR NOT SONAME MATCHES "\\.so\\.[0-9]+$")
  message(FATAL_ERROR "the module library's SONAME is not the versioned ${SONAME}")
endif()
message(STATUS "exports: ${found}; SONAME ${SONAME}")
