# Writes BuildInfo.cpp with the commit the build was made from: `git` in SOURCE_DIR, or COMMIT
# when given (builds from a source archive), or "unknown". "-dirty" marks uncommitted changes.
# The file is rewritten only when its text changes, so an unchanged commit rebuilds nothing.
if(COMMIT)
  set(commit "${COMMIT}")
else()
  set(commit "unknown")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND head)
      set(commit "${head}")
      execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND changes)
        string(APPEND commit "-dirty")
      endif()
    endif()
  endif()
endif()
string(REGEX REPLACE "[^A-Za-z0-9._+-]" "_" commit "${commit}")
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT [[
// Written by app/BuildInfo.cmake at build time.
namespace skylift {
const char* BuildCommit() { return "@commit@"; }
}  // namespace skylift
]] @ONLY)
