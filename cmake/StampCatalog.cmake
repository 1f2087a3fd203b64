file(READ ${SOURCE} catalog)
string(REPLACE "${PLACEHOLDER}" "${DIGEST}" catalog "${catalog}")
file(WRITE ${TARGET} "${catalog}")
