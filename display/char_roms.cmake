# The character ROMs: the glyph files under data/rom/ stay the source; a build step compiles them
# into the display library, so no program needs them at run time.
add_executable(char_rom_compiler ${CMAKE_CURRENT_LIST_DIR}/tools/char_rom_compiler.cpp)
set(CHAR_ROM_DIR ${PROJECT_SOURCE_DIR}/data/rom)
set(CHAR_ROM_TABLES ${CMAKE_CURRENT_BINARY_DIR}/char_rom_tables.cpp)
add_custom_command(
  OUTPUT ${CHAR_ROM_TABLES}
  COMMAND char_rom_compiler ${CHAR_ROM_TABLES}
          kRomA00=${CHAR_ROM_DIR}/a00.txt kRomA02=${CHAR_ROM_DIR}/a02.txt kRomCyrillic=${CHAR_ROM_DIR}/ru.txt
  DEPENDS char_rom_compiler ${CHAR_ROM_DIR}/a00.txt ${CHAR_ROM_DIR}/a02.txt ${CHAR_ROM_DIR}/ru.txt
  COMMENT "Compiling the character ROM glyph files"
  VERBATIM)
target_sources(display PRIVATE ${CHAR_ROM_TABLES})
