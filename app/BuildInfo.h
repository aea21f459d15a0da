#pragma once
// What this build is: the version and the commit it was made from.

namespace skylift {

/// The commit of the sources ("abc123def456", "-dirty" after it for uncommitted changes), or
/// "unknown" when the build had no way to tell.
const char* BuildCommit();

}  // namespace skylift
