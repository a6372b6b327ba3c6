# What each folder's code may include, after the table of layers in
# docs/ARCHITECTURE.md: its own folder, the folders of its row, and what the
# headers of those folders include themselves (the console's headers name the
# engine's, whose session names the link). A path may be one header, so the
# board model sees the link's wire constants and nothing else of it.
set(ZEV_ROW_platform platform)
set(ZEV_ROW_device device)
set(ZEV_ROW_formats formats platform device)
set(ZEV_ROW_link link platform)
set(ZEV_ROW_engine engine platform device link)
set(ZEV_ROW_station station platform device formats)
set(ZEV_ROW_console console platform device formats engine link)
set(ZEV_ROW_chooser chooser ${ZEV_ROW_console})
set(ZEV_ROW_eprom eprom chooser ${ZEV_ROW_console})
set(ZEV_ROW_mach mach chooser ${ZEV_ROW_console})
set(ZEV_ROW_images images chooser ${ZEV_ROW_console})
set(ZEV_ROW_sim sim device platform/time.h link/protocol.h)
set(ZEV_ROW_zevctl zevctl platform device formats engine link station)
set(ZEV_ROW_zevprog zevprog eprom mach images chooser ${ZEV_ROW_console})
set(ZEV_ROW_zevboard zevboard sim platform device link/protocol.h)

# Gives a target the include root of a folder, its row and the extra paths (a
# test's own folder, tests/support). The root is a directory of the build tree
# holding symbolic links to exactly those paths, and it is the target's only
# include root of the project: a file that includes a folder outside its row
# fails to compile, while the sources stay where they are and keep including
# "engine/exchange.h". Nothing propagates to the targets that link it, so a
# layer above does not inherit the root of one below. The system's headers and
# those of the Debian packages come as before.
function(zev_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  # Stale links of an earlier row go; REMOVE_RECURSE does not follow links.
  file(REMOVE_RECURSE ${root})
  set(paths ${folder} ${ZEV_ROW_${folder}} ${ARGN})
  list(REMOVE_DUPLICATES paths)
  foreach(path ${paths})
    # A header of a folder that is linked whole is already there (a link
    # made inside a linked folder would land in the source tree).
    set(covered FALSE)
    foreach(other ${paths})
      string(FIND "${path}" "${other}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "${target}: no ${path} to include")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()
