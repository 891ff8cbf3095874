# EmbedPictures.cmake — run as a script (cmake -P): writes OUTPUT, a C++ source with one
# byte array per PICTURE_DIR/*.bmp and the table of them, in file-name order.

file(GLOB pictures ${PICTURE_DIR}/*.bmp)
list(SORT pictures)
set(arrays "")
set(entries "")
set(count 0)
foreach(path ${pictures})
  get_filename_component(name ${path} NAME_WE)
  string(MAKE_C_IDENTIFIER "picture_${name}" symbol)
  file(READ ${path} hex HEX)
  file(SIZE ${path} size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Twenty bytes to a line keeps the file readable in a diff viewer.
  string(REGEX REPLACE "((0x..,){20})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const std::uint8_t ${symbol}[${size}] = {\n    ${bytes}\n};\n")
  string(APPEND entries "    {\"${name}\", ${symbol}, ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no pictures in ${PICTURE_DIR}")
endif()

set(content "// Generated from assets/pictures by cmake/EmbedPictures.cmake; do not edit.
#include \"platform/common/embedded_resources.h\"

namespace platform::common {
namespace {
${arrays}}  // namespace

const EmbeddedResource embeddedResources[] = {
${entries}};
const std::size_t embeddedResourceCount = ${count};
}  // namespace platform::common
")
file(WRITE ${OUTPUT} "${content}")
