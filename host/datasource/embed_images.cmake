# Writes OUTPUT, a C++ file defining kSampleImages from the files in IMAGES
# (a ;-list of paths), each as its bytes in hexadecimal escapes.
set(body "// Generated from samples/images/ by embed_images.cmake.\n#include \"host/datasource/sample_images.h\"\n\nnamespace kuv {\n\nconst TSampleImage kSampleImages[3] = {\n")
foreach(image IN LISTS IMAGES)
  get_filename_component(name ${image} NAME)
  file(READ ${image} hex HEX)
  file(SIZE ${image} size)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND body "    {\"${name}\", std::string_view(\"${escaped}\", ${size})},\n")
endforeach()
string(APPEND body "};\n\n}  // namespace kuv\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
