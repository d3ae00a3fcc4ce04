# embed.cmake -- turns one binary asset into a C++ source that holds it as a constant array
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol [-DWASM=1 | -DPE=1] -P embed.cmake
# The assembler copies the file in (.incbin), which takes no time however large the file is; a
# zero byte follows the data. WebAssembly's assembler wants a data section of the symbol's own;
# Windows' object files (PE/COFF) know no symbol types or sizes.
file(SIZE "${INPUT}" size)
math(EXPR stored "${size} + 1")
if(WASM)
  file(WRITE "${OUTPUT}"
    "// ${NAME} -- generated from ${INPUT} by cmake/embed.cmake; do not edit\n"
    "__asm__(\".section .rodata.${NAME},\\\"\\\",@\\n\"\n"
    "        \".globl ${NAME}\\n\"\n"
    "        \".type ${NAME},@object\\n\"\n"
    "        \".p2align 4\\n\"\n"
    "        \"${NAME}:\\n\"\n"
    "        \".incbin \\\"${INPUT}\\\"\\n\"\n"
    "        \".byte 0\\n\"\n"
    "        \".size ${NAME}, ${stored}\\n\");\n"
    "extern const unsigned int ${NAME}_size = ${size};\n")
  return()
endif()
if(PE)
  file(WRITE "${OUTPUT}"
    "// ${NAME} -- generated from ${INPUT} by cmake/embed.cmake; do not edit\n"
    "__asm__(\".section .rdata,\\\"dr\\\"\\n\"\n"
    "        \".globl ${NAME}\\n\"\n"
    "        \".balign 16\\n\"\n"
    "        \"${NAME}:\\n\"\n"
    "        \".incbin \\\"${INPUT}\\\"\\n\"\n"
    "        \".byte 0\\n\"\n"
    "        \".text\\n\");\n"
    "extern const unsigned int ${NAME}_size = ${size};\n")
  return()
endif()
file(WRITE "${OUTPUT}"
  "// ${NAME} -- generated from ${INPUT} by cmake/embed.cmake; do not edit\n"
  "__asm__(\".section .rodata\\n\"\n"
  "        \".global ${NAME}\\n\"\n"
  "        \".type ${NAME}, @object\\n\"\n"
  "        \".size ${NAME}, ${stored}\\n\"\n"
  "        \".balign 16\\n\"\n"
  "        \"${NAME}:\\n\"\n"
  "        \".incbin \\\"${INPUT}\\\"\\n\"\n"
  "        \".byte 0\\n\"\n"
  "        \".previous\\n\");\n"
  "extern const unsigned int ${NAME}_size = ${size};\n")
