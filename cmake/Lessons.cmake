# The lessons of lessons/, from first steps on, each as "stem|topic|level": the order the page's
# library lists them in (grouped by topic, in the order the topics first come), the topic and the
# level it shows with each. A file left out of the table is a mistake, caught here.
set(pelmorvian_lesson_table
  "amplitude|Amplitude and period|first steps"
  "negative-amplitude|Amplitude and period|first steps"
  "period|Amplitude and period|first steps"
  "side-panel|Reading the screen|first steps"
  "phase-shift|Shifts|first steps"
  "vertical-shift|Shifts|first steps"
  "frequency|Amplitude and period|next"
  "shifts-together|Shifts|next"
  "linked-pair|Two functions|next"
  "tan-poles|Poles|next"
  "summation|Two functions|further"
  "cosecant|Poles|further"
  "secant|Poles|further"
  "cotangent|Poles|further"
  "match-amplitude-period|Challenges: match the curve|next"
  "match-shifts|Challenges: match the curve|next"
  "match-linked-pair|Challenges: match the curve|further")
set(pelmorvian_lesson_order)
set(pelmorvian_lesson_files)
# The same table with each stem as its file's path, for cmake/lesson_index.cmake.
set(pelmorvian_lesson_entries)
foreach(entry IN LISTS pelmorvian_lesson_table)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 stem)
  list(GET fields 1 topic)
  list(GET fields 2 level)
  list(APPEND pelmorvian_lesson_order ${stem})
  list(APPEND pelmorvian_lesson_files "${CMAKE_CURRENT_SOURCE_DIR}/lessons/${stem}.keys")
  list(APPEND pelmorvian_lesson_entries "${CMAKE_CURRENT_SOURCE_DIR}/lessons/${stem}.keys|${topic}|${level}")
endforeach()
file(GLOB pelmorvian_lessons_found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lessons/*.keys")
list(LENGTH pelmorvian_lessons_found found)
list(LENGTH pelmorvian_lesson_order ordered)
if(NOT found EQUAL ordered)
  message(FATAL_ERROR "lessons/ holds ${found} lessons, cmake/Lessons.cmake orders ${ordered}")
endif()
