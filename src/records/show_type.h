// ShowType: which order a challenge's films are listed in (best liked first, or newest first).
#pragma once

enum class ShowType { BEST = 0, LAST = 1 };
