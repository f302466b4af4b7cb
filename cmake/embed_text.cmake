# Writes a C++ source that holds one text file as a std::string_view, so the
# program carries the file and never reads it at run time.
#
#   cmake -DINPUT=file -DOUTPUT=file.cc -DNAMESPACE=ns -DSYMBOL=name -P embed_text.cmake
#
# The bytes are written as numbers, so no content can end a string literal
# early; the array ends with a NUL that the view leaves out.
foreach(required INPUT OUTPUT NAMESPACE SYMBOL)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_text.cmake needs -D${required}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# One line per 16 bytes keeps the file readable for a compiler's messages.
string(REGEX REPLACE "(('[^']*',){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)

file(WRITE "${OUTPUT}"
  "// Generated at build time from ${source_name}; edit that file instead.\n"
  "#include <string_view>\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "namespace {\n"
  "constexpr char kBytes[] = {\n    ${bytes}'\\0'};\n"
  "}  // namespace\n\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}(kBytes, sizeof kBytes - 1);\n\n"
  "}  // namespace ${NAMESPACE}\n")
