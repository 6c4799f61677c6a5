# Copies a text file with CR LF line ends, for the Windows zip, whose
# readers open the files with a double-click. With BOM set, the copy starts
# with a UTF-8 byte-order mark, so that older editors read its letters
# right.
#
#   cmake -DIN=<file> -DOUT=<file> [-DBOM=ON] -P IloTextFile.cmake

file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 mark)
  string(PREPEND text "${mark}")
endif()
file(WRITE "${OUT}" "${text}")
