# The CRM server's origin is fixed at build time. Loopback may use plain http (the bundled
# stand-in server); every other host must be https.
set(MIVO_DEVSERVER_PORT 8765 CACHE STRING "Port of the bundled stand-in CRM server")
set(MIVO_CRM_ORIGIN "http://127.0.0.1:${MIVO_DEVSERVER_PORT}" CACHE STRING
    "Origin (scheme://host[:port]) of the CRM server")

if(NOT MIVO_CRM_ORIGIN MATCHES "^(https?)://(\\[[0-9a-fA-F:]+\\]|[A-Za-z0-9.-]+)(:[0-9]+)?$")
    message(FATAL_ERROR "MIVO_CRM_ORIGIN '${MIVO_CRM_ORIGIN}' is not an origin of the form "
                        "scheme://host[:port] without a path")
endif()
set(_scheme "${CMAKE_MATCH_1}")
string(TOLOWER "${CMAKE_MATCH_2}" _host)
if(_scheme STREQUAL "http" AND NOT _host MATCHES "^(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])$")
    message(FATAL_ERROR "MIVO_CRM_ORIGIN '${MIVO_CRM_ORIGIN}' must use https: plain http is "
                        "accepted for a loopback host only")
endif()
message(STATUS "CRM origin: ${MIVO_CRM_ORIGIN}")
