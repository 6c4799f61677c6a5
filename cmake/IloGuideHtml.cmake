# Renders a Markdown guide as one HTML file for the Windows zip, where a
# double-click opens it in the browser: tables and code blocks as the
# Markdown means them, the pictures it shows written into the file as data:
# URIs, so that the file needs nothing beside it. A picture that is missing,
# or a link to a file of the checkout (which the zip does not hold), stops
# the build.
#
#   cmake -DIN=<guide.md> -DOUT=<guide.html> -DCMARK=<cmark-gfm>
#         -P IloGuideHtml.cmake

execute_process(
  COMMAND "${CMARK}" --extension table --validate-utf8 "${IN}"
  OUTPUT_VARIABLE body
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CMARK} could not render ${IN}")
endif()

get_filename_component(base "${IN}" DIRECTORY)

string(REGEX MATCHALL "src=\"[^\"]*\"" pictures "${body}")
list(REMOVE_DUPLICATES pictures)
foreach(attribute IN LISTS pictures)
  string(REGEX REPLACE "^src=\"(.*)\"$" "\\1" picture "${attribute}")
  if(picture MATCHES "^data:")
    continue()
  endif()
  if(picture MATCHES "^[a-z]+:" OR NOT EXISTS "${base}/${picture}")
    message(FATAL_ERROR "${IN} shows ${picture}, which is not a file beside it")
  endif()
  if(picture MATCHES "\\.png$")
    set(type image/png)
  elseif(picture MATCHES "\\.jpe?g$")
    set(type image/jpeg)
  elseif(picture MATCHES "\\.svg$")
    set(type image/svg+xml)
  else()
    message(FATAL_ERROR "${IN} shows ${picture}, of a type not known here")
  endif()
  execute_process(
    COMMAND base64 -w 0 "${base}/${picture}"
    OUTPUT_VARIABLE encoded
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "base64 could not read ${picture}")
  endif()
  string(REPLACE "${attribute}" "src=\"data:${type};base64,${encoded}\""
         body "${body}")
endforeach()

string(REGEX MATCHALL "href=\"[^\"#:]+\"" links "${body}")
if(links)
  message(FATAL_ERROR "${IN} links files that the HTML file cannot reach: ${links}")
endif()

string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${body}")
set(title "${CMAKE_MATCH_1}")

file(WRITE "${OUT}" "<!DOCTYPE html>
<html lang=\"pl\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: sans-serif; line-height: 1.45; max-width: 50em;
       margin: 1em auto; padding: 0 1em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; }
pre { background: #f2f2f2; padding: 0.5em; overflow-x: auto; }
img { max-width: 100%; border: 1px solid #999; }
</style>
</head>
<body>
${body}</body>
</html>
")
