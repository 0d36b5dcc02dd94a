# Writes SITE/sw.js from INPUT: @ORCHARD_SITE_VERSION@ becomes a hash of the
# FILES of the site (names in SITE, comma-separated), @ORCHARD_SITE_FILES@
# their JSON list (with "./", the page under its folder's address).
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
set(names "\"./\"")
foreach(name ${FILES})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND names ", \"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ORCHARD_SITE_VERSION)
set(ORCHARD_SITE_FILES "[${names}]")
configure_file(${INPUT} ${SITE}/sw.js @ONLY)
