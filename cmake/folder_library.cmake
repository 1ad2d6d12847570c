# One library per folder of src/ (layers: src/README.md), dorvo_<folder>,
# linking exactly the folders of lower layers its objects use (USES).
#
# The folder's sources compile once, position-independent, into
# dorvo_<folder>_objects; the static library the programs link is made of
# those objects, and so is dorvo_<folder>_proof, a shared library linked with
# -z defs against the proofs of exactly the USES list and the system's
# libraries. A call into a folder the list does not name fails to link it,
# whatever a larger program would have pulled in besides. The proofs stay out
# of the default build: `scripts/check-symbols` builds dorvo_link_proof.
#
# `layer_libraries.txt` in the build folder names, a line for each library,
# its folder, its archive, its proof, its target and the targets its USES list
# names, tab-separated (scripts/layers/symbols.py reads it).
set(DORVO_FOLDER_TARGETS "")
set(DORVO_LAYER_LIBRARIES "")
if(NOT TARGET dorvo_link_proof)
  add_custom_target(dorvo_link_proof)
endif()
function(dorvo_folder_library target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;SOURCES")
  add_library(${target}_objects OBJECT ${arg_SOURCES})
  set_target_properties(${target}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target}_objects PUBLIC dorvo_build_settings ${arg_USES})

  add_library(${target} STATIC $<TARGET_OBJECTS:${target}_objects>)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${target} PUBLIC dorvo_build_settings ${arg_USES})

  set(proof_uses "")
  set(used_targets "")
  foreach(use ${arg_USES})
    if(use MATCHES "^dorvo_")
      list(APPEND proof_uses ${use}_proof)
      list(APPEND used_targets ${use})
    else()
      list(APPEND proof_uses ${use})
    endif()
  endforeach()
  add_library(${target}_proof SHARED EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${target}_objects>)
  set_target_properties(${target}_proof PROPERTIES LINKER_LANGUAGE CXX)
  # Debug sections only slow the proof down: nothing runs it.
  target_link_options(${target}_proof PRIVATE -Wl,-z,defs -Wl,--strip-debug)
  target_link_libraries(${target}_proof PRIVATE dorvo_build_settings ${proof_uses})
  add_dependencies(dorvo_link_proof ${target}_proof)

  list(JOIN used_targets " " used_text)
  set(DORVO_FOLDER_TARGETS ${DORVO_FOLDER_TARGETS} ${target} PARENT_SCOPE)
  set(DORVO_LAYER_LIBRARIES
      "${DORVO_LAYER_LIBRARIES}${folder}\t$<TARGET_FILE:${target}>\t$<TARGET_FILE:${target}_proof>\t${target}\t${used_text}\n"
      PARENT_SCOPE)
endfunction()
