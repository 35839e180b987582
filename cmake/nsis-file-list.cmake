# Writes the uninstaller's part of the Windows installer: a Delete for each file of the folder the
# installer packs (STAGE), then an RMDir for each of its folders, deepest first, so that the
# uninstaller removes what was installed and nothing else.
#
#   cmake -DSTAGE=folder -DOUT=file.nsh -P nsis-file-list.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/*)
set(folders ${entries})
list(REMOVE_ITEM folders ${files})
list(SORT files)
list(SORT folders ORDER DESCENDING)  # a folder after the folders inside it
set(text "; Made by the build from the installed folder.\n")
foreach(file ${files})
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND text "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder ${folders})
    string(REPLACE "/" "\\" folder "${folder}")
    string(APPEND text "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE ${OUT} "${text}")
