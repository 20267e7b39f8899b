# cmake -DFORBIDDEN=<dir;...> -DFILES=<file;...> -DSTAMP=<file> -P private_includes.cmake
#
# Fails when one of FILES includes a header under one of the FORBIDDEN
# folders (<unicode/...> anywhere but src/url, <re2/...> anywhere but
# src/regex): a library linked PRIVATE to one layer is not for the others,
# though its headers sit on the compiler's default path.
# Touches STAMP when every file is clean.

set(offences "")
foreach(file IN LISTS FILES)
  if(file STREQUAL "")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    foreach(dir IN LISTS FORBIDDEN)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]${dir}/")
        string(APPEND offences "\n  ${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "These files include headers of a library private to another layer:${offences}")
endif()
file(TOUCH "${STAMP}")
