# Included by the cross toolchain files with TX_TARGET set: TX_THIRD_PARTY_PREFIX becomes where
# scripts/third_party.sh installs pugixml, libxml2, utf8proc and SQLite for that target
# (TX_THIRD_PARTY_DIR/<target>, by default build/third_party/<target>; a relative
# TX_THIRD_PARTY_DIR is taken from the source root).
if(NOT "$ENV{TX_THIRD_PARTY_DIR}" STREQUAL "")
  get_filename_component(TX_THIRD_PARTY_PREFIX "$ENV{TX_THIRD_PARTY_DIR}/${TX_TARGET}" ABSOLUTE
                         BASE_DIR "${CMAKE_CURRENT_LIST_DIR}/..")
else()
  get_filename_component(TX_THIRD_PARTY_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/third_party/${TX_TARGET}" ABSOLUTE)
endif()
