# Turns the console-data 8x16 PSF1 font into a table compiled into the binary.
set(PELMORVIAN_FONT "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "8x16 code page 437 console font (Debian package console-data)")

function(pelmorvian_embed_font out_cpp)
  if(NOT EXISTS "${PELMORVIAN_FONT}")
    message(FATAL_ERROR
      "Font ${PELMORVIAN_FONT} not found: install the Debian package console-data "
      "(scripts/install-deps does), or set PELMORVIAN_FONT.")
  endif()
  set(raw "${CMAKE_CURRENT_BINARY_DIR}/font8x16.psf")
  execute_process(COMMAND gzip -dc "${PELMORVIAN_FONT}"
                  OUTPUT_FILE "${raw}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not decompress ${PELMORVIAN_FONT} (gzip exit ${rc})")
  endif()
  file(READ "${raw}" header LIMIT 4 HEX)
  string(SUBSTRING "${header}" 0 4 magic)
  string(SUBSTRING "${header}" 6 2 charsize)
  if(NOT magic STREQUAL "3604" OR NOT charsize STREQUAL "10")
    message(FATAL_ERROR "${PELMORVIAN_FONT} is not an 8x16 PSF1 font (header ${header})")
  endif()
  file(READ "${raw}" glyphs OFFSET 4 LIMIT 4096 HEX)
  string(LENGTH "${glyphs}" n)
  if(NOT n EQUAL 8192)
    message(FATAL_ERROR "${PELMORVIAN_FONT} holds fewer than 256 glyphs")
  endif()
  # A font in another order would print wrong characters everywhere: a few glyphs must be the
  # code page 437 ones (☺, A, ░, █, Θ).
  foreach(check "1:f624195fceeb75551d706f6068160ff3" "65:285a0aef38b24ff9e761c165906000c4"
                "176:b1af4d8913c52e9ad1d41b4b6ad5a3cf" "219:c78068577ec5dc1d06605f291a79174f"
                "233:4931e15eaf40879df918d609f95d0250")
    string(REPLACE ":" ";" check "${check}")
    list(GET check 0 code)
    list(GET check 1 expected)
    math(EXPR at "${code} * 32")
    string(SUBSTRING "${glyphs}" ${at} 32 glyph)
    string(MD5 actual "${glyph}")
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR
        "${PELMORVIAN_FONT} is not in code page 437 order: glyph ${code} differs from the expected one "
        "(set PELMORVIAN_FONT to console-data's default8x16.psf.gz)")
    endif()
  endforeach()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  file(WRITE "${out_cpp}.tmp"
    "// Generated from ${PELMORVIAN_FONT} (console-data, GPL-2); do not edit.\n"
    "#include \"console/font.h\"\n\n"
    "namespace pelmorvian {\n"
    "const std::array<std::uint8_t, 4096> kFont8x16 = {\n${bytes}};\n"
    "}  // namespace pelmorvian\n")
  configure_file("${out_cpp}.tmp" "${out_cpp}" COPYONLY)
endfunction()
