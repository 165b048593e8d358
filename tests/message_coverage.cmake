# Every message that the programs can print is explained somewhere a user looks: README.md,
# docs/messages.md or a manual page (docs/man/*.1). Fails naming each message explained
# nowhere, with the source file that prints it.
#
#   cmake -DSOURCE_DIR=<repo> [-DLIST_MESSAGES=ON] -P message_coverage.cmake
#
# LIST_MESSAGES=ON prints every message found, with its source file.
#
# Product folders: every top-level folder whose CMakeLists.txt defines a library or a program,
# except those that hold no code of the installed programs (source_folders.cmake names them).
# A new program folder is checked as soon as it exists.
#
# Messages: the string literals given to std::printf and std::puts, and to the helpers below
# that pass a text of theirs on to one of those (ask_yes_no prints its question). Comments are
# left out, and adjacent literals joined as the compiler joins them.
set(message_functions printf puts ask_yes_no)
#
# Usage texts are left out: the lines printed by a function whose name begins with print_ and
# ends with usage (print_usage, print_shapesheet_usage), which the --help sections explain as
# a whole.
#
# Matching: a conversion such as %s, %u or %08X stands for any text without blanks (the
# documents write FILE, '…', 0x436 or an example there); runs of blanks and line ends count
# as one blank; the manual pages are read as groff prints them (font changes, \- \(aq \(lq
# and the like, and the arguments of .B, .BI, .BR ... joined as groff joins them).

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_folders.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<the project's source folder>")
endif()

# --- the documents ---------------------------------------------------------------------------

# One blank for each run of blanks, tabs and line ends.
function(squeeze_blanks var)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${${var}}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# A groff request line's arguments: quoted arguments without their quotes, the others split at
# blanks; joined with blanks (.B, .I) or without (.BI, .BR, .RB, .IR, ...: alternating fonts).
function(groff_macro_text line var)
  string(REGEX MATCH "^\\.([A-Z]+)[ \t]*(.*)$" unused "${line}")
  set(macro "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  string(REGEX MATCHALL "\"[^\"]*\"|[^ \t\"]+" arguments "${rest}")
  set(text "")
  set(separator "")
  if(macro STREQUAL "B" OR macro STREQUAL "I" OR macro STREQUAL "SM" OR macro STREQUAL "SB")
    set(separator " ")
  endif()
  set(first TRUE)
  foreach(argument IN LISTS arguments)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" argument "${argument}")
    if(first)
      set(text "${argument}")
      set(first FALSE)
    else()
      string(APPEND text "${separator}${argument}")
    endif()
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The text of a manual page as a reader sees it, in one line.
function(read_man_page path var)
  file(STRINGS "${path}" lines ENCODING UTF-8)
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.(B|I|BI|IB|BR|RB|IR|RI|SM|SB)( |$)")
      groff_macro_text("${line}" line)
    elseif(line MATCHES "^[.']")
      set(line "")  # other requests (.TP, .PP, .RS, ...) only lay the text out
    endif()
    string(APPEND text " ${line}")
  endforeach()
  string(REGEX REPLACE "\\\\f(\\(..|\\[[^]]*\\]|.)" "" text "${text}")
  string(REPLACE "\\-" "-" text "${text}")
  string(REPLACE "\\(aq" "'" text "${text}")
  string(REPLACE "\\(lq" "\"" text "${text}")
  string(REPLACE "\\(rq" "\"" text "${text}")
  string(REPLACE "\\(dq" "\"" text "${text}")
  string(REPLACE "\\(mu" "×" text "${text}")
  string(REPLACE "\\(em" "—" text "${text}")
  string(REPLACE "\\(en" "–" text "${text}")
  string(REPLACE "\\(bu" "•" text "${text}")
  string(REPLACE "\\(ti" "~" text "${text}")
  string(REPLACE "\\&" "" text "${text}")
  string(REPLACE "\\|" "" text "${text}")
  string(REPLACE "\\ " " " text "${text}")
  string(REPLACE "\\e" "\\" text "${text}")
  squeeze_blanks(text)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(documents "${SOURCE_DIR}/README.md" "${SOURCE_DIR}/docs/messages.md")
file(GLOB man_pages "${SOURCE_DIR}/docs/man/*.1")
set(document_texts)
set(document_count 0)
foreach(document IN LISTS documents man_pages)
  if(NOT EXISTS "${document}")
    message(FATAL_ERROR "${document} is missing")
  endif()
  if(document MATCHES "\\.1$")
    read_man_page("${document}" text)
  else()
    file(READ "${document}" text)
    squeeze_blanks(text)
  endif()
  math(EXPR document_count "${document_count} + 1")
  set(document_text_${document_count} "${text}")
endforeach()

# --- the messages ----------------------------------------------------------------------------

source_folders(product_folders "add_library|add_executable")
if(NOT product_folders)
  message(FATAL_ERROR "no product folder found below ${SOURCE_DIR}")
endif()

list(JOIN message_functions "|" function_names)
string(ASCII 29 semicolon)
string(ASCII 30 open_bracket)
string(ASCII 31 close_bracket)
set(message_count 0)
foreach(folder IN LISTS product_folders)
  file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp"
    "${SOURCE_DIR}/${folder}/*.h")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  foreach(source IN LISTS sources)
    file(READ "${SOURCE_DIR}/${source}" code)
    # Semicolons split CMake lists and brackets hold them together: all three travel as
    # characters that code never holds, and come back in the message texts.
    string(REPLACE ";" "${semicolon}" code "${code}")
    string(REPLACE "[" "${open_bracket}" code "${code}")
    string(REPLACE "]" "${close_bracket}" code "${code}")
    # Comments, then the bodies of the usage functions (a function ends at a brace in column 0).
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " code "${code}")
    string(REGEX REPLACE "(^|[ \t\r\n])//[^\n]*" "\\1" code "${code}")
    string(REGEX REPLACE "print_[a-z_]*usage\\(\\)[ \t\r\n]*{([^}]|}[^\n])*\n}" "" code "${code}")
    # Each call up to the end of its statement (a semicolon outside a literal), then its
    # literals.
    string(REGEX MATCHALL
      "(^|[^A-Za-z0-9_])(${function_names})[ \t\r\n]*\\((\"([^\"\\\\]|\\\\.)*\"|[^\"${semicolon}])*"
      calls "${code}")
    foreach(call IN LISTS calls)
      # "a" "b" is one literal to the compiler.
      string(REGEX REPLACE "([^\\\\])\"[ \t\r\n]*\"" "\\1" call "${call}")
      string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" literals "${call}")
      foreach(literal IN LISTS literals)
        string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${literal}")
        string(REGEX REPLACE "(\\\\n)+$" "" text "${text}")
        string(REPLACE "\\\"" "\"" text "${text}")
        string(REPLACE "\\\\" "\\" text "${text}")
        string(REPLACE "${semicolon}" ";" text "${text}")
        string(REPLACE "${open_bracket}" "[" text "${text}")
        string(REPLACE "${close_bracket}" "]" text "${text}")
        string(STRIP "${text}" text)
        if(text STREQUAL "")
          continue()
        endif()
        math(EXPR message_count "${message_count} + 1")
        set(message_text_${message_count} "${text}")
        set(message_source_${message_count} "${source}")
      endforeach()
    endforeach()
  endforeach()
endforeach()

# --- matching --------------------------------------------------------------------------------

# The regular expression that finds a message in a document.
function(message_pattern text var)
  string(REPLACE "%%" "%" text "${text}")
  # Conversions become a mark first, so that escaping leaves them alone.
  string(ASCII 28 mark)
  string(REGEX REPLACE "%[-+ #0]*[0-9]*(\\.[0-9]+)?(hh|h|ll|l|z|j|t|L)?[diouxXcsp]" "${mark}"
    text "${text}")
  string(REGEX REPLACE "([][()*+?.^$|\\\\])" "\\\\\\1" text "${text}")
  squeeze_blanks(text)
  string(REPLACE "${mark}" "[^ ]+" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(missing "")
set(missing_count 0)
set(seen)
foreach(i RANGE 1 ${message_count})
  set(text "${message_text_${i}}")
  set(key "${text}")
  string(REPLACE ";" "," key "${key}")
  if(key IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${key}")
  if(LIST_MESSAGES)
    message("${text}    (${message_source_${i}})")
  endif()
  message_pattern("${text}" pattern)
  set(found FALSE)
  foreach(d RANGE 1 ${document_count})
    if(document_text_${d} MATCHES "${pattern}")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(APPEND missing "\n  \"${text}\"  (${message_source_${i}})")
    math(EXPR missing_count "${missing_count} + 1")
  endif()
endforeach()

list(LENGTH seen distinct)
string(REPLACE ";" ", " folders_text "${product_folders}")
if(missing_count GREATER 0)
  message(FATAL_ERROR "${missing_count} of ${distinct} messages are explained nowhere in "
    "README.md, docs/messages.md or docs/man/*.1:${missing}")
endif()
message("all ${distinct} messages of ${folders_text} are explained")
