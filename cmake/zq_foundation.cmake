# The coloured console appender sets console text attributes through the
# platform layer.
target_link_libraries(zq_foundation PUBLIC platform_win32)
