# cmake -DIN=<file> -DOUT=<file> -P crlf.cmake: writes IN to OUT with
# CR LF line ends (a line that has one already keeps it).
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
