# FreeType is opened at run time by name; its public headers give the types
# and constants only, the product links no FreeType.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZQ_FREETYPE_HEADERS REQUIRED freetype2)
target_include_directories(zq_wendel SYSTEM PRIVATE ${ZQ_FREETYPE_HEADERS_INCLUDE_DIRS})
