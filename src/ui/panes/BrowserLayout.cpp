/*
 * Grid column width: six sample sizes, at least 190; non-finite sizes give 190.
 */
#include "ui/panes/BrowserLayout.h"

#include <algorithm>
#include <cmath>

int BrowserLayout::gridMinimumColumnWidth(double previewSize)
{
    if (!std::isfinite(previewSize))
        return 190;
    return static_cast<int>(std::ceil(std::max(previewSize * 6, 190.0)));
}
