# Runs check_no_fused_multiply_add.cmake on one-line listings in the formats objdump prints for
# each target, and fails unless it rejects every fused instruction and accepts every plain one.
#   cmake -DCHECK=<check_no_fused_multiply_add.cmake> -DWORK_DIR=<dir> -P <this file>

# "mnemonic<TAB>operands" rows; the prefix of an objdump line is added below.
set(fused_rows
  "vfmadd231pd\t%ymm2,%ymm1,%ymm0"
  "vfmaddsub213pd\t%zmm2,%zmm1,%zmm0"
  "vfnmsub132sd\t%xmm2,%xmm1,%xmm0"
  "vfma.f64\td0, d1, d2"
  "vfnms.f64\td0, d1, d2"
  "fmadd\td0, d1, d2, d3"
  "fmsub\td0, d1, d2, d3"
  "fnmadd\td0, d1, d2, d3"
  "fnmsub\td0, d1, d2, d3"
  "fmla\tv0.2d, v1.2d, v2.2d"
  "fmla\tv0.2d, v1.2d, v2.d[1]"
  "fmls\tv0.2d, v1.2d, v2.2d")
set(plain_rows
  "vmulpd\t%ymm2,%ymm1,%ymm0"
  "vaddsubpd\t%xmm2,%xmm1,%xmm0"
  "vmul.f64\td0, d1, d2"
  "fmul\tv0.2d, v1.2d, v2.2d"
  "fnmul\td0, d1, d2"
  "fmax\td0, d1, d2"
  "fmaxnm\tv0.2d, v1.2d, v2.2d"
  "fminnm\td0, d1, d2"
  "fmov\td0, x1"
  "fsub\tv0.2d, v1.2d, v2.2d"
  "bl\t1230 <fmadd@plt>")

file(MAKE_DIRECTORY "${WORK_DIR}")
set(listing "${WORK_DIR}/listing.txt")
set(failures "")
foreach(kind fused plain)
  foreach(row IN LISTS ${kind}_rows)
    string(REPLACE "\\t" "\t" row "${row}")
    file(WRITE "${listing}" "  4f0:\t4e62cc20 \t${row}\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DLISTING=${listing} -P "${CHECK}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(kind STREQUAL "fused" AND status EQUAL 0)
      list(APPEND failures "accepted fused: ${row}")
    elseif(kind STREQUAL "plain" AND NOT status EQUAL 0)
      list(APPEND failures "rejected plain: ${row}")
    endif()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "the fused multiply-add check is wrong:\n  ${text}")
endif()
message(STATUS "the fused multiply-add check tells fused from plain instructions")
