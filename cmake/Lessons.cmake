# The lessons of lessons/, in the order the page's library lists them; a file left out of the
# order is a mistake, caught here.
set(pelmorvian_lesson_order amplitude period phase-shift vertical-shift linked-pair tan-poles
                            match-amplitude-period match-shifts match-linked-pair)
set(pelmorvian_lesson_files)
foreach(stem IN LISTS pelmorvian_lesson_order)
  list(APPEND pelmorvian_lesson_files "${CMAKE_CURRENT_SOURCE_DIR}/lessons/${stem}.keys")
endforeach()
file(GLOB pelmorvian_lessons_found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lessons/*.keys")
list(LENGTH pelmorvian_lessons_found found)
list(LENGTH pelmorvian_lesson_order ordered)
if(NOT found EQUAL ordered)
  message(FATAL_ERROR "lessons/ holds ${found} lessons, cmake/Lessons.cmake orders ${ordered}")
endif()
