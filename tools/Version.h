// The programs' version as --version prints it. The build passes the
// project's version in ZAK_VERSION; a build that does not still names one.
#pragma once

#ifndef ZAK_VERSION
#define ZAK_VERSION "1.0"
#endif
