# embed.cmake -- turns one binary asset into a C++ source holding it as a constant array
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// ${NAME} -- generated from ${INPUT} by cmake/embed.cmake; do not edit\n"
  "alignas(16) extern const unsigned char ${NAME}[] = {\n${bytes}\n0x00};\n"
  "extern const unsigned int ${NAME}_size = ${size};\n")
