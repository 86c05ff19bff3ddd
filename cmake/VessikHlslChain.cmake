# One shader through the chain (run with cmake -P by vessik_hlsl_shaders): preprocess, compile
# (or assemble), repair, validate, embed. Stops at the first failing step with its message.
# Writes OUT_DIR/SYMBOL.{pre.hlsl,raw.spv,spv,cpp} and the dependency file SYMBOL.d.

set(base ${OUT_DIR}/${SYMBOL})
file(MAKE_DIRECTORY ${OUT_DIR})

function(run_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    # NOTICE prints the step's own message as it stands (an error would re-wrap it).
    message(NOTICE "${SOURCE}: ${name} failed:\n${output}${errors}")
    message(FATAL_ERROR "shader build stopped")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" includes "${INCLUDES}")
string(REPLACE "," ";" defines "${DEFINES}")
set(include_flags)
foreach(dir IN LISTS includes)
  list(APPEND include_flags -I${dir})
endforeach()
set(define_flags)
foreach(define IN LISTS defines)
  list(APPEND define_flags -D${define})
endforeach()

set(fix_source)
if(SOURCE MATCHES "\\.spvasm$")
  run_step("spirv-as" ${SPIRV_AS} --target-env vulkan1.0 -o ${base}.raw.spv ${SOURCE})
  file(WRITE ${base}.d "${base}.cpp: ${SOURCE}\n")
else()
  set(invert_y)
  if(STAGE STREQUAL "vert")
    set(invert_y --iy)
  endif()
  # The preprocessed text tells the repair step which declarations carry attributes that the
  # compiler drops.
  run_step("glslang preprocessing" ${GLSLANG} -D -E -e ${ENTRY} -S ${STAGE} ${include_flags} ${define_flags}
           ${SOURCE})
  file(WRITE ${base}.pre.hlsl "${step_output}")
  run_step("glslang" ${GLSLANG} -D -V --target-env vulkan1.0 -e ${ENTRY} -S ${STAGE} ${invert_y}
           ${include_flags} ${define_flags} --depfile ${base}.d -o ${base}.raw.spv ${SOURCE})
  # The compiler names its own output as the target; the build knows the embedded source.
  file(READ ${base}.d depfile)
  string(REGEX REPLACE "^[^:]*:" "${base}.cpp:" depfile "${depfile}")
  file(WRITE ${base}.d "${depfile}")
  set(fix_source --source ${base}.pre.hlsl)
endif()

set(specializable_flag)
if(SPECIALIZABLE)
  set(specializable_flag --specializable)
endif()
run_step("SPIR-V repair" ${TOOL} fix ${base}.raw.spv ${base}.spv ${fix_source} ${specializable_flag})
run_step("spirv-val" ${SPIRV_VAL} --target-env vulkan1.0 ${base}.spv)
run_step("embedding" ${TOOL} embed ${base}.spv ${base}.cpp ${HEADER} ${NAMESPACE} ${SYMBOL} ${ENTRY})
