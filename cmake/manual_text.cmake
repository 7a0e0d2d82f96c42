# cmake -DGROFF=<groff> -DIN=<page> -DOUT=<file> -P manual_text.cmake:
# writes the manual page IN to OUT as plain ASCII text, as man shows it but
# without bold, underlining or hyphenation: the manual for Notepad.
execute_process(COMMAND "${GROFF}" -t -man -Tascii -P-cbu -rHY=0 "${IN}" OUTPUT_FILE "${OUT}"
                COMMAND_ERROR_IS_FATAL ANY)
