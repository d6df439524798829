# Characters of key symbols (of every keyboard layout) come from xkbcommon.
find_library(ZQ_XKBCOMMON_LIBRARY xkbcommon REQUIRED)
target_link_libraries(platform_win32 PUBLIC ${ZQ_XKBCOMMON_LIBRARY})
