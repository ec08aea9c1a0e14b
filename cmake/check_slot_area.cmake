# Fails the build when bytes 824..1023 of FILE are not all zero (a TLS
# header or a longer program header table would eat into the book slots).
file(READ "${FILE}" area OFFSET 824 LIMIT 200 HEX)
string(REGEX REPLACE "0" "" rest "${area}")
if(NOT rest STREQUAL "")
  message(FATAL_ERROR "${FILE}: bytes 824..1023 are not free for the book slots")
endif()
