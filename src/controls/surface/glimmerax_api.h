#pragma once

#if defined(GLIMMERAX_BUILDING)
#define GLIMMERAX_API __attribute__((visibility("default")))
#else
#define GLIMMERAX_API
#endif
